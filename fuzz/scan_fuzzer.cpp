// The same search through every tier of the record scanner against the careful byte-by-byte
// path alone, on arbitrary bytes as data.csv, an arbitrary stored key and a small buffer, so
// that records cross the buffer's end and resyncs reach back into earlier buffers.
// Input: one byte holding the key's length (low 6 bits) and whether to use the search's own
// buffer size with the bytes across its end (bit 7); one byte giving the small buffer's size
// less one; the key as stored; the file's bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "address_file.h"
#include "file_io.h"
#include "record_scanner.h"
#include "work_dir.h"

namespace {

void Check(bool ok, const char* what, const RecordScanner::Tier& tier) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s (tier %s)\n", what, tier.name);
    std::abort();
  }
}

// Whole empty-named records before the bytes, ending where the bytes straddle a refill.
std::string Padding(std::size_t buffer, std::size_t bytes) {
  std::string pad;
  const std::string record = "\"\",\"\",\"\",\"\"\r\n";
  const std::size_t length = buffer - std::min(bytes / 2, buffer / 2);
  while (pad.size() + record.size() <= length) pad += record;
  return pad;
}

// What a search gives: a record or none, or the failure it throws (a file in UTF-8).
struct Outcome {
  std::optional<AddressRecord> found;
  bool failed = false;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

Outcome Find(std::string_view key, const RecordScanner::Options& options) {
  FileIo::Reader file;
  if (!file.Open(AddressFile::kFileName)) return {};
  try {
    return {RecordScanner::FindLast(file, key, options)};
  } catch (const AddressFileError&) {
    return {std::nullopt, true};
  }
}

const std::vector<RecordScanner::Tier>& Tiers() {
  static const std::vector<RecordScanner::Tier> tiers = RecordScanner::SupportedTiers();
  return tiers;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  KeepArtifactsHere(argc, argv);
  WorkDir::Create();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto head = static_cast<unsigned char>(input[0]);
  const bool across_edge = (head & 0x80) != 0;
  const size_t key_size = std::min<size_t>(head & 0x3f, size - 2);
  const std::string_view key = input.substr(2, key_size);
  const std::string_view bytes = input.substr(2 + key_size);
  const size_t buffer =
      across_edge ? RecordScanner::kBufferSize : static_cast<unsigned char>(input[1]) + size_t{1};

  WorkDir::Inside inside;
  {
    std::ofstream out(AddressFile::kFileName, std::ios::binary | std::ios::trunc);
    if (across_edge) out << Padding(buffer, bytes.size());
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  const auto careful = Find(key, {RecordScanner::kBytes, buffer});
  for (const RecordScanner::Tier& tier : Tiers()) {
    Check(Find(key, {tier, buffer}) == careful, "the same record as the careful path", tier);
  }
  return 0;
}
