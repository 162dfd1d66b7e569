// Arbitrary bytes as data.csv and an arbitrary key for FindByName, then a save after them.
// Input: one byte holding the key's length (low 7 bits) and whether to put the bytes across the
// reader's buffer edge (high bit), then the key (UTF-8 as typed), then the file's bytes. The key
// may go on, after 0xFF bytes (never part of UTF-8), with the saved record's postal code, phone
// and address.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "address_file.h"
#include "check.h"
#include "cp932.h"
#include "record_scanner.h"
#include "work_dir.h"

namespace {

constexpr size_t kReadBuffer = RecordScanner::kBufferSize;
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

void WriteDataFile(bool across_edge, std::string_view bytes) {
  std::ofstream out(AddressFile::kFileName, std::ios::binary | std::ios::trunc);
  if (across_edge) {
    // One whole record of an empty name, so few keys find it, ending where the rest of the file
    // straddles the point at which the reader refills its buffer.
    static const std::string padding(kReadBuffer, 'x');
    const std::string_view head = "\"\",\"\",\"\",\"", tail = "\"\r\n";
    const size_t length = kReadBuffer - std::min(bytes.size() / 2, kReadBuffer / 2);
    out << head << std::string_view(padding).substr(0, length - head.size() - tail.size()) << tail;
  }
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Check(out.good(), "data.csv could be written");
}

std::string ReadDataFile() {
  std::ifstream in(AddressFile::kFileName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool Storable(const Cp932::Encoded& e) { return e.valid_utf8 && e.missing.empty(); }

// The record to save: the name, then what follows it after 0xFF bytes, else fixed texts.
AddressRecord ToSave(std::string_view fields) {
  std::array<std::string, 4> texts = {"", "1", "2", "3\r\n4"};
  for (size_t i = 0; i < texts.size(); ++i) {
    const size_t end = i < 3 ? fields.find('\xff') : std::string_view::npos;
    texts[i].assign(fields.substr(0, end));
    if (end == std::string_view::npos) break;
    fields.remove_prefix(end + 1);
  }
  return {texts[0], texts[1], texts[2], texts[3]};
}

// What a save must refuse: text the file cannot hold as it is.
bool Refusable(const AddressRecord& r) {
  const std::array<const std::string*, 4> fields = {&r.Name, &r.PostalCode, &r.Phone, &r.Address};
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!Storable(Cp932::Encode(*fields[i])) || fields[i]->find('"') != std::string::npos) {
      return true;
    }
    if (i < 3 && fields[i]->find_first_of("\r\n") != std::string::npos) return true;
  }
  return false;
}

bool SameBytes(const std::string& a, const std::string& b) {
  return Cp932::Encode(a).bytes == Cp932::Encode(b).bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  KeepArtifactsHere(argc, argv);
  WorkDir::Create();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto head = static_cast<unsigned char>(input[0]);
  const bool across_edge = (head & 0x80) != 0;
  const size_t key_size = std::min<size_t>(head & 0x7f, size - 1);
  const AddressRecord to_save = ToSave(input.substr(1, key_size));
  const std::string& key = to_save.Name;
  const std::string_view file = input.substr(1 + key_size);

  WorkDir::Inside inside;
  WriteDataFile(across_edge, file);

  // A book in UTF-8 is refused by search and save alike, and stays as it was.
  if (!across_edge && file.starts_with(kUtf8Mark)) {
    bool refused = false;
    try {
      AddressFile::FindByName(key);
    } catch (const AddressFileError&) {
      refused = true;
    }
    Check(refused, "a search refuses a book in UTF-8");
    refused = false;
    try {
      AddressFile::AppendRecord(to_save);
    } catch (const AddressFileError&) {
      refused = true;
    }
    Check(refused, "a save refuses a book in UTF-8");
    Check(ReadDataFile() == file, "a book in UTF-8 is left as it was");
    return 0;
  }

  // Whatever else the file holds, the search never fails.
  const Cp932::Encoded key_bytes = Cp932::Encode(key);
  const std::optional<AddressRecord> found = AddressFile::FindByName(key);
  if (found) {
    Check(Storable(key_bytes), "only a key the file can hold is found");
    const Cp932::Encoded name = Cp932::Encode(found->Name);
    Check(Storable(name) && name.bytes == key_bytes.bytes, "the found name encodes as the key");
    for (const std::string* field : {&found->PostalCode, &found->Phone, &found->Address}) {
      Check(Cp932::Encode(*field).valid_utf8, "the found fields are valid UTF-8");
    }
  }

  // Any record a save takes is found after any damage; one it refuses leaves the file alone.
  const std::uintmax_t before = std::filesystem::file_size(AddressFile::kFileName);
  try {
    AddressFile::AppendRecord(to_save);
  } catch (const AddressFileError&) {
    Check(Refusable(to_save), "a record the file can hold is saved");
    Check(std::filesystem::file_size(AddressFile::kFileName) == before,
          "a refused record leaves the file as it was");
    return 0;
  }
  Check(!Refusable(to_save), "a record the file cannot hold is refused");
  const std::optional<AddressRecord> again = AddressFile::FindByName(key);
  Check(again.has_value(), "a record saved after damage is found");
  Check(SameBytes(again->Name, to_save.Name), "its name reads back");
  Check(SameBytes(again->PostalCode, to_save.PostalCode) &&
            SameBytes(again->Phone, to_save.Phone) && SameBytes(again->Address, to_save.Address),
        "its other fields read back");
  return 0;
}
