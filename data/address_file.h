#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "address_file_error.h"

// One entry of the address book. Text is UTF-8; line breaks in Address are CR LF.
struct AddressRecord {
  std::string Name;
  std::string PostalCode;
  std::string Phone;
  std::string Address;

  friend bool operator==(const AddressRecord&, const AddressRecord&) = default;
};

// The address book's store: "data.csv" in the current working directory, in code page 932.
namespace AddressFile {

// The file's name, relative to the current working directory.
inline constexpr const char* kFileName = "data.csv";

// Appends one record, creating the file if there is none. Throws AddressFileError when the
// record cannot be stored as it is (a double quote, invalid UTF-8, a character code page 932
// lacks) or the file cannot be written; the file is then left as it was.
void AppendRecord(const AddressRecord& record);

// Returns the last record whose Name equals key, or nothing. A missing file holds no record.
// Throws AddressFileError when the file exists but cannot be read.
std::optional<AddressRecord> FindByName(std::string_view key);

}  // namespace AddressFile
