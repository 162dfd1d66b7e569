#pragma once

#include <xmmintrin.h>

#include <cstddef>
#include <cstdint>

#include "kernels.h"

// Which quotes of a block may open a record, a field or a wanted name: the rule written once,
// over a compare layer of Lanes, kWidth bytes at a time (LanesSse2, LanesAvx2, LanesAvx512).
// For the tier files alone: everything here has internal linkage, as in walk.h.
namespace Scan {
namespace {

// Bit i of each mask stands for byte i of one block.
struct Marks {
  std::uint64_t quotes;          // '"'
  std::uint64_t after_comma;     // '"' right after `",`, not after `\n",`: where a field may open
  std::uint64_t after_line_end;  // '"' right after `"\r\n`: where a record may open
  std::uint64_t name_starts;     // '"' followed by what a wanted name may start with
};

// What follows the opening quote of a name that is key: one of first[], then second unless
// second is negative; nothing at all when first_count is 0.
struct NameStart {
  unsigned char first[8];
  std::size_t first_count;
  int second;
  const Cp932::Key* key;
};

NameStart NameStartOf(const Cp932::Key& key) {
  NameStart start = {{}, 0, -1, &key};
  // A field ends at its first quote, so a key holding one is never a stored name.
  for (std::size_t i = 0; i < key.size; ++i) {
    if (key.bytes[i] == '"') return start;
  }
  if (key.size == 0) {
    start.first[0] = '"';
    start.first_count = 1;
    return start;
  }
  for (std::size_t i = 0; i < key.first_count; ++i) start.first[i] = key.first[i];
  start.first_count = key.first_count;
  // A 1-byte name is followed by its closing quote.
  if (key.first_count == 1) start.second = key.size == 1 ? '"' : key.second;
  return start;
}

template <class Lanes>
typename Lanes::Mask Is(const char* p, char c) {
  return Lanes::Equal(Lanes::Load(p), Lanes::Splat(c));
}

// Of the quotes at p, those that may open a field: after `",`. A field closed right after a
// line break is damage, so its quote must not follow one.
template <class Lanes>
typename Lanes::Mask AfterComma(typename Lanes::Mask quote, const char* p) {
  return Lanes::AndNot(Lanes::And(Lanes::And(quote, Is<Lanes>(p - 2, '"')), Is<Lanes>(p - 1, ',')),
                       Is<Lanes>(p - 3, '\n'));
}

// Of the quotes at p, those that may open a record: after `"\r\n`.
template <class Lanes>
typename Lanes::Mask AfterLineEnd(typename Lanes::Mask quote, const char* p) {
  return Lanes::And(Lanes::And(Lanes::And(quote, Is<Lanes>(p - 3, '"')), Is<Lanes>(p - 2, '\r')),
                    Is<Lanes>(p - 1, '\n'));
}

// Far enough ahead that the next blocks are in the first-level cache when their turn comes.
void Prefetch(const char* block) { _mm_prefetch(block + 1024, _MM_HINT_T0); }

// kOneForm: the name has one first byte, and a second byte the marks check too.
template <class Lanes, bool kOneForm>
class Mark {
 public:
  using Mask = typename Lanes::Mask;

  explicit Mark(const NameStart& name) : count_(name.first_count), second_(name.second) {
    for (std::size_t i = 0; i < count_; ++i)
      first_[i] = Lanes::Splat(static_cast<char>(name.first[i]));
  }

  Marks operator()(const char* block) const {
    Prefetch(block);
    Marks m = {0, 0, 0, 0};
    for (int at = 0; at < static_cast<int>(kBlock); at += Lanes::kWidth) {
      const char* p = block + at;
      const Mask quote = Is<Lanes>(p, '"');
      m.quotes |= Lanes::Bits(quote) << at;
      m.after_comma |= Lanes::Bits(AfterComma<Lanes>(quote, p)) << at;
      m.after_line_end |= Lanes::Bits(AfterLineEnd<Lanes>(quote, p)) << at;
      m.name_starts |= Lanes::Bits(Lanes::And(quote, NameMayFollow(p))) << at;
    }
    return m;
  }

 private:
  // Where the bytes after p are what a wanted name may start with.
  Mask NameMayFollow(const char* p) const {
    const typename Lanes::Bytes next = Lanes::Load(p + 1);
    if constexpr (kOneForm) {
      return Lanes::And(Lanes::Equal(next, first_[0]),
                        Is<Lanes>(p + 2, static_cast<char>(second_)));
    } else {
      Mask starts = Lanes::None();
      for (std::size_t i = 0; i < count_; ++i)
        starts = Lanes::Or(starts, Lanes::Equal(next, first_[i]));
      if (second_ >= 0) starts = Lanes::And(starts, Is<Lanes>(p + 2, static_cast<char>(second_)));
      return starts;
    }
  }

  typename Lanes::Bytes first_[8];
  std::size_t count_;
  int second_;
};

}  // namespace
}  // namespace Scan
