// Arbitrary bytes as data.csv and an arbitrary key for FindByName.
// Input: one byte holding the key's length (low 7 bits) and whether to put the bytes across the
// reader's buffer edge (high bit), then the key (UTF-8 as typed), then the file's bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "address_file.h"
#include "cp932.h"
#include "record_scanner.h"
#include "work_dir.h"

namespace {

constexpr size_t kReadBuffer = record_scanner::kBufferSize;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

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

bool Storable(const cp932::Encoded& e) { return e.valid_utf8 && e.missing.empty(); }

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
  const size_t key_size = std::min<size_t>(head & 0x7f, size - 1);
  const std::string_view key = input.substr(1, key_size);
  const std::string_view file = input.substr(1 + key_size);

  WorkDir::Inside inside;
  WriteDataFile((head & 0x80) != 0, file);

  // Whatever the file holds, a readable file never makes the search fail.
  const cp932::Encoded key_bytes = cp932::Encode(key);
  const std::optional<AddressRecord> found = AddressFile::FindByName(key);
  if (found) {
    Check(Storable(key_bytes), "only a key the file can hold is found");
    const cp932::Encoded name = cp932::Encode(found->Name);
    Check(Storable(name) && name.bytes == key_bytes.bytes, "the found name encodes as the key");
    for (const std::string* field : {&found->PostalCode, &found->Phone, &found->Address}) {
      Check(cp932::Encode(*field).valid_utf8, "the found fields are valid UTF-8");
    }
  }

  // A record saved after any damage is found; names typed in one line are what the windows save.
  if (Storable(key_bytes) && key.find_first_of("\"\r\n") == std::string_view::npos) {
    const AddressRecord saved{std::string(key), "1", "2", "3\r\n4"};
    AddressFile::AppendRecord(saved);
    const std::optional<AddressRecord> again = AddressFile::FindByName(key);
    Check(again.has_value(), "a record saved after damage is found");
    Check(cp932::Encode(again->Name).bytes == key_bytes.bytes, "its name reads back");
    Check(again->PostalCode == saved.PostalCode && again->Phone == saved.Phone &&
              again->Address == saved.Address,
          "its other fields read back");
  }
  return 0;
}
