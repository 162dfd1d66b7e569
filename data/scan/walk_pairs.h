#pragma once

#include <cstddef>
#include <cstdint>

#include "walk.h"

// A walk that pairs quotes across separators instead of counting them. In a run of regular
// records every quote either opens a field, right after `",` or `"\r\n`, or closes one, right
// before `,"` or `\r\n"`, and never both. From a record start that alone fixes each quote's
// role, so nothing is carried from block to block but the next block's marks. Internal linkage,
// as in walk.h.
namespace Scan {
namespace {

// The roles in the block marked m, whose next block is marked next: its record openers, the
// quotes that do not pair, and the record openers a wanted name may follow.
BlockRoles PairedRoles(const Marks& m, const Marks& next, std::uint64_t first_quotes,
                       std::uint64_t first_start) {
  const std::uint64_t opens = m.after_comma | m.after_line_end | first_start;
  const std::uint64_t closes = ((m.after_comma >> 2) | (next.after_comma << 62)) |
                               ((m.after_line_end >> 3) | (next.after_line_end << 61));
  // A quote must open or close, not both; opens and closes hold only quotes.
  const std::uint64_t bad = (m.quotes ^ opens ^ closes) & first_quotes;
  const std::uint64_t records = (m.after_line_end | first_start) & first_quotes;
  return {records, bad, records & m.name_starts};
}

// Marker: a Mark. The last record openers before the stop are found afterwards, looking back
// from it, rather than kept block by block.
template <class Marker>
std::size_t WalkPairs(const char* bytes, std::size_t blocks, const NameStart& name,
                      WalkState* state) {
  const Marker mark(name);
  const char* const end = bytes + blocks * kBlock;
  // Past the last block a quote closes nothing: a bad mark there only ends the run.
  const auto next_marks = [&](std::size_t b) {
    return b + 1 < blocks ? mark(bytes + (b + 1) * kBlock) : Marks{0, 0, 0, 0};
  };
  const auto stops = [&](std::size_t b, BlockRoles r) {
    std::uint64_t names = r.names;
    if (names != 0) names = NamesThatMayBeKey(names, bytes + b * kBlock, end, *name.key);
    if ((r.bad | names) == 0) return false;
    state->openers = r.record_openers;
    state->bad = r.bad;
    state->names = names;
    return true;
  };
  std::size_t b = 0;
  if (blocks != 0) {
    Marks m = mark(bytes);
    Marks next = next_marks(0);
    if (!stops(0, PairedRoles(m, next, state->first_quotes, state->first_start))) {
      for (b = 1; b < blocks; ++b) {
        m = next;
        next = next_marks(b);
        const BlockRoles r = PairedRoles(m, next, ~std::uint64_t{0}, 0);
        if ((r.bad | r.names) != 0 && stops(b, r)) break;
      }
    }
  }
  state->last_block = SIZE_MAX;
  state->last_openers = 0;
  for (std::size_t k = b; k-- > 0;) {
    const Marks m = mark(bytes + k * kBlock);
    const std::uint64_t openers =
        k == 0 ? (m.after_line_end | state->first_start) & state->first_quotes : m.after_line_end;
    if (openers != 0) {
      state->last_block = k;
      state->last_openers = openers;
      break;
    }
  }
  return b;
}

template <class Lanes>
std::size_t WalkPairsFor(const char* bytes, std::size_t blocks, const Cp932::Key& key,
                         WalkState* state) {
  const NameStart name = NameStartOf(key);
  if (name.first_count == 1 && name.second >= 0) {
    return WalkPairs<Mark<Lanes, true>>(bytes, blocks, name, state);
  }
  return WalkPairs<Mark<Lanes, false>>(bytes, blocks, name, state);
}

}  // namespace
}  // namespace Scan
