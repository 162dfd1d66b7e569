// Records saved with AppendRecord and looked up again with FindByName.
// Input: UTF-8 fields separated by 0xFF bytes (never part of UTF-8), four to a record.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "address_file.h"
#include "work_dir.h"

namespace {

constexpr char kSeparator = '\xff';
constexpr size_t kMaxRecords = 32;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

std::vector<AddressRecord> Records(std::string_view input) {
  std::vector<AddressRecord> records;
  std::array<std::string, 4> fields;
  size_t n = 0;
  for (;;) {
    const size_t end = input.find(kSeparator);
    fields[n++].assign(input.substr(0, end));
    if (n == 4 || end == std::string_view::npos) {
      records.push_back(
          {std::move(fields[0]), std::move(fields[1]), std::move(fields[2]), std::move(fields[3])});
      fields = {};
      n = 0;
    }
    if (end == std::string_view::npos || records.size() == kMaxRecords) break;
    input.remove_prefix(end + 1);
  }
  return records;
}

// The nine characters saved as their code page 932 look-alikes read back as those.
std::string AsStored(std::string text) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kLookAlikes = {{
      {"〜", "～"},
      {"−", "－"},
      {"‖", "∥"},
      {"—", "―"},
      {"¢", "￠"},
      {"£", "￡"},
      {"¬", "￢"},
      {"¥", "\\"},
      {"‾", "~"},
  }};
  for (const auto& [typed, stored] : kLookAlikes) {
    for (size_t at = text.find(typed); at != std::string::npos;
         at = text.find(typed, at + stored.size())) {
      text.replace(at, typed.size(), stored);
    }
  }
  return text;
}

AddressRecord AsStored(const AddressRecord& r) {
  return {AsStored(r.Name), AsStored(r.PostalCode), AsStored(r.Phone), AsStored(r.Address)};
}

std::optional<std::uintmax_t> FileSize() {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(AddressFile::kFileName, ec);
  if (ec) return std::nullopt;
  return size;
}

bool HasQuote(const AddressRecord& r) {
  for (const std::string* f : {&r.Name, &r.PostalCode, &r.Phone, &r.Address}) {
    if (f->find('"') != std::string::npos) return true;
  }
  return false;
}

// Only the address may span lines.
bool BreaksALine(const AddressRecord& r) {
  for (const std::string* f : {&r.Name, &r.PostalCode, &r.Phone}) {
    if (f->find_first_of("\r\n") != std::string::npos) return true;
  }
  return false;
}

// Text every code page holds, so nothing but a double quote or a line break may refuse it.
bool PlainAscii(const AddressRecord& r) {
  for (const std::string* f : {&r.Name, &r.PostalCode, &r.Phone, &r.Address}) {
    for (const char c : *f) {
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  KeepArtifactsHere(argc, argv);
  WorkDir::Create();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  WorkDir::Inside inside;
  std::error_code ignored;
  std::filesystem::remove(AddressFile::kFileName, ignored);

  std::vector<AddressRecord> saved;
  for (const AddressRecord& record : Records(input)) {
    const std::optional<std::uintmax_t> before = FileSize();
    try {
      AddressFile::AppendRecord(record);
    } catch (const AddressFileError&) {
      Check(FileSize() == before, "a refused record leaves the file as it was");
      Check(HasQuote(record) || BreaksALine(record) || !PlainAscii(record), "plain text is saved");
      continue;
    }
    Check(!HasQuote(record), "a double quote is refused");
    Check(!BreaksALine(record), "a line break outside the address is refused");
    saved.push_back(record);
  }

  // Names that differ only by look-alikes are one name in the file.
  const auto last_named = [&saved](const std::string& name) -> const AddressRecord* {
    const AddressRecord* last = nullptr;
    for (const AddressRecord& r : saved) {
      if (AsStored(r.Name) == AsStored(name)) last = &r;
    }
    return last;
  };
  for (const AddressRecord& wanted : saved) {
    const std::optional<AddressRecord> found = AddressFile::FindByName(wanted.Name);
    Check(found.has_value(), "a saved record is found");
    Check(*found == AsStored(*last_named(wanted.Name)), "the last one of that name reads back");

    // A trailing blank makes another name.
    const std::string longer = wanted.Name + " ";
    if (last_named(longer) == nullptr) {
      Check(!AddressFile::FindByName(longer).has_value(), "only the whole name matches");
    }
  }
  return 0;
}
