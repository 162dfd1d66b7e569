#pragma once

#include <cstdint>

#include "walk.h"

// The blocks of a walk that pairs quotes across separators instead of counting them. In a run of
// regular records every quote either opens a field, right after `",` or `"\r\n`, or closes one,
// right before `,"` or `\r\n"`, and never both. From a record start that alone fixes each
// quote's role, so no count is carried from block to block. Internal linkage, as in walk.h.
namespace Scan {
namespace {

// Marker: a Mark. A quote's closing side lies up to 3 bytes on, so each block is marked one
// block ahead.
template <class Marker>
class PairedBlocks {
 public:
  PairedBlocks(const NameStart& name, unsigned) : mark_(name) {}

  BlockRoles Next(const char* block, const char* end, std::uint64_t first_quotes,
                  std::uint64_t first_start) {
    const Marks m = primed_ ? next_ : mark_(block);
    primed_ = true;
    // Past the last block a quote counts as closing nothing: a bad mark there only ends the run.
    next_ = block + kBlock < end ? mark_(block + kBlock) : Marks{0, 0, 0, 0};
    const std::uint64_t opens = m.after_comma | m.after_line_end | first_start;
    const std::uint64_t closes = ((m.after_comma >> 2) | (next_.after_comma << 62)) |
                                 ((m.after_line_end >> 3) | (next_.after_line_end << 61));
    // A quote must open or close, not both; opens and closes hold only quotes.
    const std::uint64_t bad = (m.quotes ^ opens ^ closes) & first_quotes;
    const std::uint64_t records = (m.after_line_end | first_start) & first_quotes;
    return {records, bad, records & m.name_starts};
  }

  unsigned Phase() const { return 0; }

 private:
  const Marker mark_;
  Marks next_ = {0, 0, 0, 0};
  bool primed_ = false;
};

template <class Lanes>
std::size_t WalkPairsFor(const char* bytes, std::size_t blocks, const NameStart& name,
                         WalkState* state) {
  if (name.first_count == 1 && name.second >= 0) {
    return Walk<PairedBlocks<Mark<Lanes, true>>>(bytes, blocks, name, state);
  }
  return Walk<PairedBlocks<Mark<Lanes, false>>>(bytes, blocks, name, state);
}

}  // namespace
}  // namespace Scan
