#pragma once

#include <string>
#include <string_view>

// One entry of the address book. Text is UTF-8. Line breaks in Address are CR LF as the windows
// type them; read from a file a spreadsheet saved, they are as the file holds them (often LF).
struct AddressRecord {
  std::string Name;
  std::string PostalCode;
  std::string Phone;
  std::string Address;

  friend bool operator==(const AddressRecord&, const AddressRecord&) = default;
};

namespace AddressFile {

// The file's name, relative to the current working directory.
inline constexpr const char* kFileName = "data.csv";

// A record as QIRO writes it: each field's text between quotes, a comma between fields, CR LF
// after the last. What lies before the first text, between two texts, and after the last:
inline constexpr std::string_view kBeforeFirstField = "\"";
inline constexpr std::string_view kBetweenFields = "\",\"";
inline constexpr std::string_view kAfterLastField = "\"\r\n";

// The bytes of one record from its fields' texts as stored (in code page 932).
inline std::string StoredRecord(std::string_view name, std::string_view postal_code,
                                std::string_view phone, std::string_view address) {
  std::string record;
  record.reserve(kBeforeFirstField.size() + name.size() + postal_code.size() + phone.size() +
                 address.size() + 3 * kBetweenFields.size() + kAfterLastField.size());
  record.append(kBeforeFirstField).append(name).append(kBetweenFields).append(postal_code);
  record.append(kBetweenFields).append(phone).append(kBetweenFields).append(address);
  record.append(kAfterLastField);
  return record;
}

}  // namespace AddressFile
