#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels.h"

// The walk every tier shares, put together from a tier's Mark and Count. For the tier files
// alone: everything here has internal linkage, so each is built with its file's flags.
namespace scan {
namespace {

// Bit i of each mask stands for byte i of one block.
struct Marks {
  std::uint64_t quotes;          // '"'
  std::uint64_t after_comma;     // '"' right after `",`: where a field may open
  std::uint64_t after_line_end;  // '"' right after `"\r\n`: where a record may open
  std::uint64_t name_starts;     // '"' followed by what a wanted name may start with
};

// Which quotes a regular run of records would open records and fields with.
struct Roles {
  std::uint64_t record_openers;  // quote 0 of every 8
  std::uint64_t field_openers;   // quotes 2, 4 and 6
};

// Mark: built from a NameStart, gives a block's Marks. Count: built from a phase, gives each
// block's Roles in turn and the phase after the last.
template <class Mark, class Count>
std::size_t Walk(const char* bytes, std::size_t blocks, const NameStart& name, WalkState* state) {
  const Mark mark(name);
  Count count(state->phase);
  std::size_t last_block = SIZE_MAX;
  std::uint64_t last_openers = 0;
  std::uint64_t first_quotes = state->first_quotes;
  std::uint64_t first_start = state->first_start;
  std::size_t b = 0;
  for (; b < blocks; ++b) {
    Marks m = mark(bytes + b * kBlock);
    m.quotes &= first_quotes;
    m.after_line_end |= first_start;
    first_quotes = ~std::uint64_t{0};
    first_start = 0;
    const Roles r = count.Next(m.quotes);
    const std::uint64_t bad =
        (r.record_openers & ~m.after_line_end) | (r.field_openers & ~m.after_comma);
    const std::uint64_t names = r.record_openers & m.name_starts;
    if ((bad | names) != 0) {
      state->openers = r.record_openers;
      state->bad = bad;
      state->names = names;
      break;
    }
    // Without a branch: most blocks hold an opener, but not in a pattern one can predict.
    last_block = r.record_openers != 0 ? b : last_block;
    last_openers = r.record_openers != 0 ? r.record_openers : last_openers;
  }
  state->phase = count.Phase();
  state->last_block = last_block;
  state->last_openers = last_openers;
  return b;
}

// Walk with a Mark<true> for a name of one form, whose first two bytes are known, the common
// case, and with a Mark<false> for any other.
template <template <bool> class Mark, class Count>
std::size_t WalkFor(const char* bytes, std::size_t blocks, const NameStart& name,
                    WalkState* state) {
  if (name.first_count == 1 && name.second >= 0) {
    return Walk<Mark<true>, Count>(bytes, blocks, name, state);
  }
  return Walk<Mark<false>, Count>(bytes, blocks, name, state);
}

}  // namespace
}  // namespace scan
