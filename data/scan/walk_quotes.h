#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "lanes_sse2.h"
#include "walk.h"

// The blocks of a walk for a processor without a fast prefix XOR: only the quotes are marked,
// and each is then taken in order and its role checked against the bytes before it. Records are
// far sparser in quotes than in bytes, so this costs less than counting every block's quotes by
// shifts. The same answers as MarkedBlocks, block by block. Internal linkage, as in walk.h.
namespace Scan {
namespace {

std::uint64_t Quotes(const char* block) {
  Prefetch(block);
  std::uint64_t bits = 0;
  for (int at = 0; at < static_cast<int>(kBlock); at += LanesSse2::kWidth) {
    bits |= LanesSse2::Bits(Is<LanesSse2>(block + at, '"')) << at;
  }
  return bits;
}

// Whether what follows the quote at p is what a wanted name may start with.
bool NameMayStart(const char* p, const NameStart& name) {
  const auto next = static_cast<unsigned char>(p[1]);
  bool first = false;
  for (std::size_t i = 0; i < name.first_count; ++i) first |= next == name.first[i];
  return first && (name.second < 0 || static_cast<unsigned char>(p[2]) == name.second);
}

class QuoteByQuote {
 public:
  QuoteByQuote(const NameStart& name, unsigned phase) : name_(name), phase_(phase) {}

  BlockRoles Next(const char* block, std::uint64_t first_quotes, std::uint64_t first_start) {
    const std::uint64_t quotes = Quotes(block) & first_quotes;
    BlockRoles r = {0, 0, 0};
    std::uint64_t left = quotes;
    // A closer needs no check: the block's first quote is one when a field spans into it, and
    // the quote after each opener is one.
    if ((phase_ % 2) != 0 && left != 0) {
      left &= left - 1;
      phase_ = (phase_ + 1) % 8;
    }
    while (left != 0) {
      const int at = std::countr_zero(left);
      const std::uint64_t bit = std::uint64_t{1} << at;
      const char* p = block + at;
      // The rule of AfterLineEnd and AfterComma in mark.h, byte by byte: put through a compare
      // layer of one byte, it made this walk 4 to 6% slower.
      if (phase_ == 0) {
        r.record_openers |= bit;
        const bool after_line_end =
            (first_start & bit) != 0 || (p[-3] == '"' && p[-2] == '\r' && p[-1] == '\n');
        if (!after_line_end) r.bad |= bit;
        if (NameMayStart(p, name_)) r.names |= bit;
      } else {
        const bool after_comma = p[-2] == '"' && p[-1] == ',' && p[-3] != '\n';
        if (!after_comma) r.bad |= bit;
      }
      // The opener and, without a branch, its closer when it lies in this block.
      const std::uint64_t after_opener = left & (left - 1);
      phase_ = (phase_ + 1 + (after_opener != 0 ? 1 : 0)) % 8;
      left = after_opener & (after_opener - 1);
    }
    return r;
  }

  unsigned Phase() const { return phase_; }

 private:
  const NameStart& name_;
  unsigned phase_;
};

}  // namespace
}  // namespace Scan
