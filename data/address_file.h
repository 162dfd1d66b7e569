#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "address_file_error.h"
#include "address_record.h"

// The address book's store: "data.csv" in the current working directory, in code page 932.
namespace AddressFile {

// Appends one record, creating the file if there is none. Throws AddressFileError when the
// record cannot be stored as it is (a double quote, a line break outside Address, invalid UTF-8,
// a character code page 932 lacks), the file starts with a UTF-8 mark or cannot be written; the
// file is then left as it was.
void AppendRecord(const AddressRecord& record);

// Returns the last record whose Name equals key, or nothing. A missing file holds no record.
// Throws AddressFileError when the file exists but cannot be read, or starts with a UTF-8 mark.
std::optional<AddressRecord> FindByName(std::string_view key);

}  // namespace AddressFile
