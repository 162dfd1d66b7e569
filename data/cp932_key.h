#pragma once

#include <cstddef>

// A search key and how a stored name is compared with it, worked out once when a search starts.
// Without the standard library and with nothing inline, so that the walks of every instruction
// set (scan/kernels.h) can be handed it.
namespace Cp932 {

struct Key {
  // Keeps bytes, the encoder's output, which must outlive the key.
  Key(const char* bytes, std::size_t size);

  // Whether stored bytes hold the same characters as the key, counting the several byte forms
  // that some characters have as equal.
  bool Matches(const char* stored, std::size_t stored_size) const;

  const char* bytes;
  std::size_t size;
  // Every byte a stored text that Matches may start with; none for an empty key.
  unsigned char first[8];
  std::size_t first_count;
  // The second byte of every stored text that Matches, or -1 where they differ or have none.
  int second;
  // Whether every stored text that Matches holds the key's own bytes: no character of the key
  // has another form.
  bool same_bytes;
};

}  // namespace Cp932
