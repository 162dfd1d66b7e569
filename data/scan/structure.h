#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__PCLMUL__)
#include <wmmintrin.h>
#endif

#include "bits.h"
#include "kernels.h"

// Knows which bytes lie inside quotes, 64 at a time, as the records read in turn from a sure
// record start would: a quote flips inside and out (a doubled one flips twice), so the line
// ends outside quotes are the record ends. It holds only while no byte shows the records read
// otherwise, which each block checks. For internal linkage, as in bits.h, and for the tier
// files alone.
namespace Scan {
namespace {

// The bits set in x and every bit above each of them flipped: bit i is the XOR of bits 0..i.
// One carry-less multiply by all ones where the tier's flags allow it, else six shifts.
std::uint64_t PrefixXor(std::uint64_t x) {
#if defined(__PCLMUL__)
  const __m128i product =
      _mm_clmulepi64_si128(_mm_set_epi64x(0, static_cast<long long>(x)), _mm_set1_epi8(-1), 0);
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(product));
#else
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  x ^= x << 32;
  return x;
#endif
}

// A block's 64 bytes in the tier's lanes, loaded once for every compare of them.
template <class Lanes>
struct Block64 {
  static constexpr int kLanes = static_cast<int>(kBlock) / Lanes::kWidth;
  typename Lanes::Bytes lane[kLanes];

  explicit Block64(const char* p) {
    for (int i = 0; i < kLanes; ++i) lane[i] = Lanes::Load(p + i * Lanes::kWidth);
  }

  // Bit i: byte i is c.
  std::uint64_t Where(typename Lanes::Bytes c) const {
    std::uint64_t bits = 0;
    for (int i = 0; i < kLanes; ++i) {
      bits |= Lanes::Bits(Lanes::Equal(lane[i], c)) << (i * Lanes::kWidth);
    }
    return bits;
  }

  // Whether any byte is c.
  bool Any(typename Lanes::Bytes c) const {
    auto m = Lanes::Equal(lane[0], c);
    for (int i = 1; i < kLanes; ++i) m = Lanes::Or(m, Lanes::Equal(lane[i], c));
    return Lanes::Any(m);
  }
};

// Where the bytes at p may open a name key is: the key's first bytes, or a quote and then them.
template <class Lanes>
struct NameOpens {
  typename Lanes::Bytes first[8];
  std::size_t first_count;
  typename Lanes::Bytes second;
  bool by_second;         // bare names: second byte is known
  bool quoted_by_second;  // quoted names too: no first byte is a quote, which is stored doubled
  bool empty;
  typename Lanes::Bytes quote, comma;

  explicit NameOpens(const Cp932::Key& key)
      : first_count(key.first_count),
        second(Lanes::Splat(static_cast<char>(key.second))),
        by_second(key.second >= 0),
        quoted_by_second(key.second >= 0),
        empty(key.size == 0),
        quote(Lanes::Splat('"')),
        comma(Lanes::Splat(',')) {
    for (std::size_t i = 0; i < first_count; ++i) {
      first[i] = Lanes::Splat(static_cast<char>(key.first[i]));
      if (key.first[i] == '"') quoted_by_second = false;
    }
  }

  typename Lanes::Mask First(const char* p) const {
    const auto here = Lanes::Load(p);
    auto m = Lanes::Equal(here, first[0]);
    for (std::size_t i = 1; i < first_count; ++i) m = Lanes::Or(m, Lanes::Equal(here, first[i]));
    return m;
  }

  // Where a byte is one a name that may be key opens with, or a quote.
  typename Lanes::Mask MayOpen(typename Lanes::Bytes here) const {
    auto m = Lanes::Or(Lanes::Equal(here, empty ? comma : first[0]), Lanes::Equal(here, quote));
    for (std::size_t i = 1; i < first_count; ++i) m = Lanes::Or(m, Lanes::Equal(here, first[i]));
    return m;
  }

  // Bit i: byte i + 1 of block is one a name that may be key opens with, or a quote: one
  // compare a first byte, which most record ends fail; After then looks at those that pass.
  std::uint64_t MayOpenAfter(const char* block) const {
    std::uint64_t bits = 0;
    for (int at = 0; at < static_cast<int>(kBlock); at += Lanes::kWidth) {
      bits |= Lanes::Bits(MayOpen(Lanes::Load(block + at + 1))) << at;
    }
    return bits;
  }

  // Bit i: a name that may be key may open at byte i + 1 of block.
  std::uint64_t After(const char* block) const {
    std::uint64_t bits = 0;
    for (int at = 0; at < static_cast<int>(kBlock); at += Lanes::kWidth) {
      const char* p = block + at + 1;
      typename Lanes::Mask m;
      if (empty) {
        // An empty name: a comma, or a quote doubled (`""` then a separator).
        m = Lanes::Or(
            Lanes::Equal(Lanes::Load(p), comma),
            Lanes::EqualWhere(Lanes::Equal(Lanes::Load(p), quote), Lanes::Load(p + 1), quote));
      } else {
        m = First(p);
        if (by_second) m = Lanes::EqualWhere(m, Lanes::Load(p + 1), second);
        auto quoted = Lanes::And(Lanes::Equal(Lanes::Load(p), quote), First(p + 1));
        if (quoted_by_second) quoted = Lanes::EqualWhere(quoted, Lanes::Load(p + 2), second);
        m = Lanes::Or(m, quoted);
      }
      bits |= Lanes::Bits(m) << at;
    }
    return bits;
  }
};

// Whether a whole block, after bytes that left no quote open, no closing quote and no CR just
// before it, is bare cells and line ends alone, each LF a record end before no name that may be
// key: no quote, no CR that no LF follows, no LF before a byte such a name opens with. Such a
// block cannot be damaged, and the pass looks at it no further. Reads 66 bytes.
template <class Lanes>
bool PlainBlock(const char* block, const NameOpens<Lanes>& opens) {
  const auto lf = Lanes::Splat('\n'), cr = Lanes::Splat('\r');
  const Block64<Lanes> in(block), next(block + 1);
  auto m = Lanes::None();
  for (int i = 0; i < Block64<Lanes>::kLanes; ++i) {
    m = Lanes::Or(m, Lanes::Equal(in.lane[i], opens.quote));
    m = Lanes::Or(m, Lanes::AndNot(Lanes::Equal(in.lane[i], cr), Lanes::Equal(next.lane[i], lf)));
    auto name = opens.MayOpen(next.lane[i]);
    if (opens.by_second) {
      // A bare name by its second byte too; a quoted one by its quote alone.
      name = Lanes::Or(
          Lanes::EqualWhere(name, Lanes::Load(block + 2 + i * Lanes::kWidth), opens.second),
          Lanes::Equal(next.lane[i], opens.quote));
    }
    m = Lanes::Or(m, Lanes::And(Lanes::Equal(in.lane[i], lf), name));
  }
  return !Lanes::Any(m);
}

// Of the record ends in names, those after which the name's bytes, up to the key's first quote,
// may be the key's, as the reader asks (a quoted name stores those unchanged too) where every
// match holds the key's own bytes; a name the data may end inside is kept. A plain loop: this
// file sees no standard library.
std::uint64_t NamesByBytes(std::uint64_t names, const char* block, const char* limit,
                           const Cp932::Key& key) {
  if (!key.same_bytes) return names;
  for (std::uint64_t left = names; left != 0; left &= left - 1) {
    const std::uint64_t bit = left & (0 - left);
    const char* name = block + BitIndex(bit) + 1;
    if (*name == '"') ++name;
    if (limit - name < static_cast<std::ptrdiff_t>(key.size + 1)) continue;
    for (std::size_t i = 0; i < key.size && key.bytes[i] != '"'; ++i) {
      if (name[i] != key.bytes[i]) {
        names &= ~bit;
        break;
      }
    }
  }
  return names;
}

// Reads `blocks` blocks, state->limit bytes of them data, from a sure record start at bit
// state->first of the first (or on from the block before, once not fresh), and stops at the first
// block holding a byte that does not read as it would there, or a record end before a name that may
// be key. Returns that block's index, or blocks. Reads the byte before each block but the fresh
// one, and 64 + 3 bytes past the end.
template <class Lanes>
std::size_t StructureOf(const char* bytes, std::size_t blocks, const Cp932::Key& key,
                        StructureState* state) {
  const NameOpens<Lanes> opens(key);
  const auto quote = Lanes::Splat('"'), lf = Lanes::Splat('\n'), cr = Lanes::Splat('\r'),
             comma = Lanes::Splat(',');
  StructureState s = *state;
  // Whether the next block may be plain: it is whole and no quote, no closing quote and no CR
  // lies open before it.
  const auto open_after = [](const char* block) { return block[-1] == '"' || block[-1] == '\r'; };
  bool plain = !s.fresh && s.inside == 0 && !open_after(bytes);
  // The blocks wholly data.
  const std::size_t whole = s.limit / kBlock < blocks ? s.limit / kBlock : blocks;
  for (std::size_t b = 0; b < blocks; ++b) {
    if (plain) {
      std::size_t run = b;
      while (run < whole && PlainBlock(bytes + run * kBlock, opens)) ++run;
      // The ends of a run are not kept as it goes: its last block holding an LF is found after.
      for (std::size_t q = run; q > b;) {
        --q;
        if (const std::uint64_t lfs = Block64<Lanes>(bytes + q * kBlock).Where(lf); lfs != 0) {
          s.last_block = q;
          s.last_ends = lfs;
          break;
        }
      }
      b = run;
      if (b == blocks) break;
    }
    const char* const block = bytes + b * kBlock;
    std::uint64_t valid = ~std::uint64_t{0};
    if (s.fresh) valid <<= s.first;
    if (s.limit < (b + 1) * kBlock) valid &= (std::uint64_t{1} << (s.limit - b * kBlock)) - 1;
    // What the byte before the block was; a fresh start follows none that counts.
    const char last = s.fresh ? '\0' : block[-1];
    const Block64<Lanes> in(block);
    const std::uint64_t lfs = in.Where(lf) & valid;
    std::uint64_t bad = 0;
    std::uint64_t ends = lfs;
    if (s.inside == 0 && last != '"' && !in.Any(quote)) {
      // Bare cells and line ends outside quotes, after no closing quote: nothing here can be
      // damage but a CR outside quotes that no LF follows, and every LF ends a record.
      const std::uint64_t crs = in.Any(cr) ? in.Where(cr) & valid : 0;
      bad = ((crs << 1) | (last == '\r' ? 1 : 0)) & ~lfs & valid;
    } else {
      const std::uint64_t quotes = in.Where(quote) & valid;
      const std::uint64_t crs = in.Where(cr) & valid;
      const std::uint64_t commas = in.Where(comma) & valid;
      const std::uint64_t inside = PrefixXor(quotes) ^ s.inside;
      const std::uint64_t opening = quotes & inside;
      const std::uint64_t closing = quotes & ~inside;
      // What each byte follows: the bits of the byte before, and for bit 0 what the last byte
      // before the block was, inside quotes or out (a quote's own bit says whether it opened).
      const std::uint64_t was_inside = s.inside & 1;
      const auto after = [](std::uint64_t bits, bool carried) {
        return bits << 1 | (carried ? 1 : 0);
      };
      const std::uint64_t start = s.fresh ? (std::uint64_t{1} << s.first) & valid : 0;
      // A quote opens a field only at its start (a record start or after a comma), or doubles
      // one.
      const bool after_mark = last == ',' || last == '\n' || last == '"';
      const std::uint64_t bad_open = opening & ~(after(commas | lfs | quotes, after_mark) | start);
      // A closing quote is followed by a comma, a line end or another quote.
      const std::uint64_t bad_close =
          after(closing, last == '"' && was_inside == 0) & ~(commas | crs | lfs | quotes) & valid;
      // A CR outside quotes ends a line.
      const std::uint64_t outside_crs = crs & ~inside;
      const std::uint64_t bad_cr =
          after(outside_crs, last == '\r' && was_inside == 0) & ~lfs & valid;
      // A line inside quotes may not open with a quote (`",` or `"",` make damage; the rest is
      // left to the careful path too).
      const std::uint64_t inside_lfs = lfs & inside;
      const std::uint64_t bad_line = quotes & after(inside_lfs, last == '\n' && was_inside != 0);
      ends = lfs & ~inside;
      bad = bad_open | bad_close | bad_cr | bad_line;
      s.inside = 0 - (inside >> 63);
    }
    s.fresh = false;

    std::uint64_t names = ends != 0 ? ends & opens.MayOpenAfter(block) : 0;
    if (names != 0) {
      // Only a name that may be key by its bytes stops the pass, so the caller, which looks at
      // each, comes back seldom.
      names = NamesByBytes(names & opens.After(block), block, bytes + s.limit, key);
    }
    plain = s.inside == 0 && !open_after(block + kBlock);
    if ((bad | names) != 0) {
      s.ends = ends;
      s.bad = bad;
      s.names = names;
      *state = s;
      return b;
    }
    if (ends != 0) {
      s.last_block = b;
      s.last_ends = ends;
    }
  }
  *state = s;
  return blocks;
}

}  // namespace
}  // namespace Scan
