#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "cp932_key.h"
#include "record_reader.h"
#include "scan/kernels.h"
#include "scan_buffer.h"

// A search by line starts alone, for a key whose records each start their line so that no
// record before can read on across it.
namespace RecordScanner {

// What the line starts tell of the records named key.
struct LineStarts {
  // Where the last few lines that open with a quoted name that may be key start, oldest first.
  static constexpr std::size_t kKept = 64;
  std::array<std::uint64_t, kKept> quoted{};
  std::size_t kept = 0;
  bool forgot = false;  // whether older ones than those kept, after sure, were let go
  // The last quoted one that was read and read whole; those kept all come after it.
  std::optional<Match> sure;
  // Whether it stopped at the first line that opens with the bare name key, and where: the book
  // is then a spreadsheet's, read in turn from the last quoted match that reads.
  bool stopped = false;
  std::uint64_t stopped_at = 0;
};

// Reads the file through find from the position, a sure record start in a buffer already
// filled, to its end or to the first bare line that opens with key, and weighs the lines where a
// name that may be key begins.
LineStarts FindLineStarts(ScanBuffer& in, Scan::FindFn find, const Cp932::Key& key);

}  // namespace RecordScanner
