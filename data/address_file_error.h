#pragma once

#include <stdexcept>

// A failure of the address file. what() is a short Japanese message for the user.
class AddressFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
