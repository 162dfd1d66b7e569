#pragma once

#include <cstddef>
#include <cstdint>

#include "bits.h"
#include "mark.h"

// The walk every tier shares, put together from a tier's compare layer and Count. For the tier
// files alone: everything here has internal linkage, so each is built with its file's flags.
namespace Scan {
namespace {

// Which quotes a regular run of records would open records and fields with.
struct Roles {
  std::uint64_t record_openers;  // quote 0 of every 8
  std::uint64_t field_openers;   // quotes 2, 4 and 6
};

// Whether the name opening at quote may be key: it is as long, which a quote closing it after as
// many bytes shows. The scanner asks the key itself of the few names that pass; asked here, it
// made the walks a third slower. Near the end of the bytes, before limit, it may always be.
bool MayBeKey(const char* quote, const char* limit, const Cp932::Key& key) {
  const char* stored = quote + 1;
  if (static_cast<std::size_t>(limit - stored) <= key.size) return true;
  return stored[key.size] == '"';
}

// Kept out of the walk's loop, whose registers it would otherwise take.
#if defined(_MSC_VER)
#define QIRO_OUT_OF_LINE __declspec(noinline)
#else
#define QIRO_OUT_OF_LINE [[gnu::noinline]]
#endif

// The names of a block that MayBeKey; out of line, as the walk seldom needs it.
QIRO_OUT_OF_LINE std::uint64_t NamesThatMayBeKey(std::uint64_t names, const char* block,
                                                 const char* limit, const Cp932::Key& key) {
  for (std::uint64_t left = names; left != 0; left &= left - 1) {
    const std::uint64_t bit = left & (0 - left);
    if (!MayBeKey(block + BitIndex(bit), limit, key)) names &= ~bit;
  }
  return names;
}

// What a walk reads in one block: its record openers, its openers out of place, and the record
// openers a wanted name may follow.
struct BlockRoles {
  std::uint64_t record_openers;
  std::uint64_t bad;
  std::uint64_t names;
};

// Blocks: built from a NameStart and a phase, gives each block's BlockRoles in turn, from the
// quotes of first_quotes and with first_start taken as following `"\r\n`, and the phase after.
template <class Blocks>
std::size_t Walk(const char* bytes, std::size_t blocks, const NameStart& name, WalkState* state) {
  Blocks read(name, state->phase);
  std::size_t last_block = SIZE_MAX;
  std::uint64_t last_openers = 0;
  std::uint64_t first_quotes = state->first_quotes;
  std::uint64_t first_start = state->first_start;
  std::size_t b = 0;
  for (; b < blocks; ++b) {
    const char* block = bytes + b * kBlock;
    const BlockRoles r = read.Next(block, first_quotes, first_start);
    first_quotes = ~std::uint64_t{0};
    first_start = 0;
    std::uint64_t names = r.names;
    if (names != 0) names = NamesThatMayBeKey(names, block, bytes + blocks * kBlock, *name.key);
    if ((r.bad | names) != 0) {
      state->openers = r.record_openers;
      state->bad = r.bad;
      state->names = names;
      break;
    }
    // Without a branch: most blocks hold an opener, but not in a pattern one can predict.
    last_block = r.record_openers != 0 ? b : last_block;
    last_openers = r.record_openers != 0 ? r.record_openers : last_openers;
  }
  state->phase = read.Phase();
  state->last_block = last_block;
  state->last_openers = last_openers;
  return b;
}

// Blocks read by marking each block whole and counting its quotes' roles. Marker: a Mark.
// Count: built from a phase, gives each block's Roles in turn and the phase after the last.
template <class Marker, class Count>
class MarkedBlocks {
 public:
  MarkedBlocks(const NameStart& name, unsigned phase) : mark_(name), count_(phase) {}

  BlockRoles Next(const char* block, std::uint64_t first_quotes, std::uint64_t first_start) {
    Marks m = mark_(block);
    m.quotes &= first_quotes;
    m.after_line_end |= first_start;
    const Roles r = count_.Next(m.quotes);
    return {r.record_openers,
            (r.record_openers & ~m.after_line_end) | (r.field_openers & ~m.after_comma),
            r.record_openers & m.name_starts};
  }

  unsigned Phase() const { return count_.Phase(); }

 private:
  const Marker mark_;
  Count count_;
};

// Walk with a Mark<Lanes, true> for a name of one form, whose first two bytes are known, the
// common case, and with a Mark<Lanes, false> for any other.
template <class Lanes, class Count>
std::size_t WalkFor(const char* bytes, std::size_t blocks, const Cp932::Key& key,
                    WalkState* state) {
  const NameStart name = NameStartOf(key);
  if (name.first_count == 1 && name.second >= 0) {
    return Walk<MarkedBlocks<Mark<Lanes, true>, Count>>(bytes, blocks, name, state);
  }
  return Walk<MarkedBlocks<Mark<Lanes, false>, Count>>(bytes, blocks, name, state);
}

}  // namespace
}  // namespace Scan
