#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "address_record.h"
#include "file_io.h"
#include "scan/tiers.h"

// Reads data.csv front to back for the last record of a name; record_scanner.cpp tells how.
namespace RecordScanner {

using Scan::kBytes;
using Scan::SupportedTiers;
using Scan::Tier;

// The size of the one buffer a search reads the file through.
inline constexpr std::size_t kBufferSize = 256 * 1024;

// The tier a search uses: the fastest this processor runs.
Tier BestTier();

// How to read: benchmarks and tests choose; a search uses BestTier() and kBufferSize.
struct Options {
  Tier tier = BestTier();
  std::size_t buffer_size = kBufferSize;
};

// The last whole record whose stored name Cp932::Key finds equal to key (bytes as stored),
// decoded. A record that does not read, or is cut off at the end of the file, is skipped to the
// start of its next line. Throws AddressFileError when the file cannot be read or is UTF-8.
std::optional<AddressRecord> FindLast(FileIo::Reader& file, std::string_view key,
                                      const Options& options = {});

// The tier FindByName reads with; a hook for benchmarks. Returns the one used before.
Tier UseTier(Tier tier);
Tier CurrentTier();

}  // namespace RecordScanner
