#pragma once

#include <cstddef>
#include <cstdint>

#include "bits.h"
#include "kernels.h"

// Looks for where a wanted name may start a line, as a byte search does: most blocks pay for two
// compares of 16-bit words that find the name's first two bytes at any offset; a block holding
// them pays for the compares that find those bytes after a quote or an LF, and a name found
// there for a look at its other bytes. For internal linkage, as in bits.h, and for the tier
// files alone.
namespace Scan {
namespace {

// Whether the name at p is the key's own bytes. A plain loop: this file sees no standard library.
// A bare name ends at a comma, CR, LF or quote: compared no further, a long key with line breaks
// is compared once per byte of the file, not once per line start.
bool SameBytes(const char* p, const Cp932::Key& key) {
  const bool bare = p[-1] == '\n';
  for (std::size_t i = 0; i < key.size; ++i) {
    if (p[i] != key.bytes[i]) return false;
    if (bare && (p[i] == ',' || p[i] == '\r' || p[i] == '\n' || p[i] == '"')) return false;
  }
  return true;
}

// Whether the name at p, in data that ends before limit, may still be key: unless every text
// that matches key holds its own bytes, always; and a name that may run on past the data.
bool NameMayBeKey(const char* p, const char* limit, const Cp932::Key& key) {
  // Bytes past the data, up to a block of them, are zeros, not the name's.
  if (!key.same_bytes || limit - p < static_cast<std::ptrdiff_t>(key.size + kBlock)) return true;
  return SameBytes(p, key);
}

// Of the starts in a block, those whose name may still be key.
std::uint64_t StartsThatMayBeKey(std::uint64_t starts, const char* block, const char* limit,
                                 const Cp932::Key& key) {
  if (!key.same_bytes) return starts;
  for (std::uint64_t left = starts; left != 0; left &= left - 1) {
    const std::uint64_t bit = left & (0 - left);
    if (!NameMayBeKey(block + BitIndex(bit), limit, key)) starts &= ~bit;
  }
  return starts;
}

// The name by the two bytes of key at state->anchor, at any offset: two compares of 16-bit words
// a block. Each name they find is looked at whole, the bytes before it too, before it is given.
template <class Lanes>
std::size_t FindByAnchor(const char* bytes, std::size_t blocks, const Cp932::Key& key,
                         FindState* state, std::uint64_t* starts) {
  using Mask = typename Lanes::Mask;
  const std::size_t anchor = state->anchor;
  const auto pair = Lanes::SplatWord(
      static_cast<std::uint16_t>(static_cast<unsigned char>(key.bytes[anchor + 1]) << 8 |
                                 static_cast<unsigned char>(key.bytes[anchor])));
  const char* const limit = bytes + blocks * kBlock;
  constexpr std::uint64_t kEvenBytes = 0x5555555555555555;
  std::size_t paired = 0;
  for (std::size_t b = 0; b < blocks; ++b) {
    const char* const block = bytes + b * kBlock;
    Mask any = Lanes::None();
    for (int at = 0; at < static_cast<int>(kBlock); at += Lanes::kWidth) {
      any = Lanes::Or(any, Lanes::Or(Lanes::EqualWords(Lanes::Load(block + at), pair),
                                     Lanes::EqualWords(Lanes::Load(block + at + 1), pair)));
    }
    if (!Lanes::Any(any)) continue;
    if (state->count) {
      ++state->counted;
      continue;
    }
    // Past about one block in 32, as for the first two bytes, these are no rarer than those: the
    // caller goes on by those, from the block before, where a name may start whose pair is here.
    if (++paired > b / 32 + 8 && b >= 1) {
      state->anchor = 0;
      return b - 1;
    }
    // Each word that holds sets both its bytes' bits; its first byte is the anchor's.
    std::uint64_t anchors = 0;
    for (int at = 0; at < static_cast<int>(kBlock); at += Lanes::kWidth) {
      const std::uint64_t even = Lanes::WordBits(Lanes::EqualWords(Lanes::Load(block + at), pair));
      const std::uint64_t odd =
          Lanes::WordBits(Lanes::EqualWords(Lanes::Load(block + at + 1), pair));
      anchors |= ((even & kEvenBytes) | ((odd & kEvenBytes) << 1)) << at;
    }
    for (std::uint64_t left = anchors; left != 0; left &= left - 1) {
      const std::uint64_t bit = left & (0 - left);
      const char* const name = block + BitIndex(bit) - anchor;
      const bool line = name[-1] == '\n' || (name[-1] == '"' && name[-2] == '\n');
      if (!line || !NameMayBeKey(name, limit, key)) anchors &= ~bit;
    }
    if (anchors != 0) {
      *starts = anchors;
      return b;
    }
  }
  return blocks;
}

// kWords: a block the pairs let through is looked at by compares of 16-bit words; without it,
// and for a key whose first two bytes vary (every block then), byte by byte.
template <class Lanes, bool kWords>
std::size_t FindByFirst(const char* bytes, std::size_t blocks, const Cp932::Key& key,
                        std::uint64_t* starts) {
  using Bytes = typename Lanes::Bytes;
  using Mask = typename Lanes::Mask;
  Bytes first[8];
  for (std::size_t i = 0; i < key.first_count; ++i) {
    first[i] = Lanes::Splat(static_cast<char>(key.first[i]));
  }
  const Bytes second = Lanes::Splat(static_cast<char>(key.second));
  const Bytes lf = Lanes::Splat('\n');
  const char* const limit = bytes + blocks * kBlock;
  // Where a name may begin at p: its first bytes, with an LF one or two bytes before them (the
  // byte between, if any, is the caller's to look at).
  const auto starts_at = [&](const char* p) {
    const Bytes here = Lanes::Load(p);
    Mask m = Lanes::Equal(here, first[0]);
    for (std::size_t i = 1; i < key.first_count; ++i)
      m = Lanes::Or(m, Lanes::Equal(here, first[i]));
    if (key.second >= 0) m = Lanes::EqualWhere(m, Lanes::Load(p + 1), second);
    return Lanes::Or(Lanes::EqualWhere(m, Lanes::Load(p - 1), lf),
                     Lanes::EqualWhere(m, Lanes::Load(p - 2), lf));
  };
  // A quote (0x22) and an LF (0x0A) both become 0x2A once bits 3 and 5 are set, as of the other
  // bytes only 0x02 and 0x2A do: the word of the byte before a name and its first byte then
  // equals after_line, and the word of its first two bytes first_two.
  const Bytes low_bits = Lanes::SplatWord(0x0028);
  const Bytes after_line = Lanes::SplatWord(static_cast<std::uint16_t>(key.first[0] << 8 | 0x2A));
  const Bytes first_two =
      Lanes::SplatWord(static_cast<std::uint16_t>((key.second & 0xFF) << 8 | key.first[0]));
  // The words of p..p+kWidth where a name's first byte is at an odd offset, and where at an even.
  struct Words {
    Mask odd, even;
  };
  const auto words_at = [&](const char* p) {
    const Bytes here = Lanes::Load(p);
    return Words{Lanes::EqualWordsWhere(Lanes::EqualWords(Lanes::Load(p + 1), first_two),
                                        Lanes::OrBytes(here, low_bits), after_line),
                 Lanes::EqualWordsWhere(Lanes::EqualWords(here, first_two),
                                        Lanes::OrBytes(Lanes::Load(p - 1), low_bits), after_line)};
  };
  // The name's first two bytes as a word at any offset: two compares, which most blocks stop at,
  // unless those bytes are common in the file.
  const auto pairs_at = [&](const char* p) {
    return Lanes::Or(Lanes::EqualWords(Lanes::Load(p), first_two),
                     Lanes::EqualWords(Lanes::Load(p + 1), first_two));
  };
  constexpr std::uint64_t kOddBytes = 0xAAAAAAAAAAAAAAAA;
  const bool one_form = key.first_count == 1 && key.second >= 0;
  bool pairs = one_form;
  std::size_t paired = 0;
  for (std::size_t b = 0; b < blocks; ++b) {
    const char* const block = bytes + b * kBlock;
    if (pairs) {
      Mask any = pairs_at(block);
      for (int at = Lanes::kWidth; at < static_cast<int>(kBlock); at += Lanes::kWidth) {
        any = Lanes::Or(any, pairs_at(block + at));
      }
      if (!Lanes::Any(any)) continue;
      // Past about one block in 32 the mispredicted branches cost more than the compares below
      // (measured), and rest of the buffer then goes on without them.
      if (++paired > b / 32 + 8) pairs = false;
    }
    std::uint64_t may = 0;
    if (kWords && one_form) {
      Words w = words_at(block);
      Mask any = Lanes::Or(w.odd, w.even);
      for (int at = Lanes::kWidth; at < static_cast<int>(kBlock); at += Lanes::kWidth) {
        w = words_at(block + at);
        any = Lanes::Or(any, Lanes::Or(w.odd, w.even));
      }
      if (!Lanes::Any(any)) continue;
      // Each word that holds sets both its bytes' bits.
      for (int at = 0; at < static_cast<int>(kBlock); at += Lanes::kWidth) {
        w = words_at(block + at);
        may |= ((Lanes::WordBits(w.odd) & kOddBytes) | (Lanes::WordBits(w.even) & ~kOddBytes))
               << at;
      }
    } else {
      Mask any = starts_at(block);
      for (int at = Lanes::kWidth; at < static_cast<int>(kBlock); at += Lanes::kWidth) {
        any = Lanes::Or(any, starts_at(block + at));
      }
      if (!Lanes::Any(any)) continue;
      for (int at = 0; at < static_cast<int>(kBlock); at += Lanes::kWidth) {
        may |= Lanes::Bits(starts_at(block + at)) << at;
      }
    }
    may = StartsThatMayBeKey(may, block, limit, key);
    if (may != 0) {
      *starts = may;
      return b;
    }
  }
  return blocks;
}

// By state->anchor, or by the first two bytes once it is 0.
template <class Lanes, bool kWords>
std::size_t FindLines(const char* bytes, std::size_t blocks, const Cp932::Key& key,
                      FindState* state, std::uint64_t* starts) {
  if (state->anchor == 0 && !state->count) {
    return FindByFirst<Lanes, kWords>(bytes, blocks, key, starts);
  }
  const std::size_t stop = FindByAnchor<Lanes>(bytes, blocks, key, state, starts);
  if (state->anchor != 0 || state->count || stop == blocks) return stop;
  return stop + FindByFirst<Lanes, kWords>(bytes + stop * kBlock, blocks - stop, key, starts);
}

}  // namespace
}  // namespace Scan
