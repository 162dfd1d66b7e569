#pragma once

#include <emmintrin.h>

#include "walk.h"

// Marks a block 16 bytes at a time; every x86-64 processor has SSE2. Internal linkage.
namespace Scan {
namespace {

// kOneForm: the name has one first byte, and a second byte the marks check too.
template <bool kOneForm>
class MarkSse2 {
 public:
  explicit MarkSse2(const NameStart& name) : count_(name.first_count), second_(name.second) {
    for (std::size_t i = 0; i < count_; ++i)
      first_[i] = _mm_set1_epi8(static_cast<char>(name.first[i]));
  }

  Marks operator()(const char* block) const {
    _mm_prefetch(block + kPrefetch, _MM_HINT_T0);
    Marks m = {0, 0, 0, 0};
    for (int part = 0; part < 4; ++part) {
      const char* p = block + 16 * part;
      const __m128i quote = Is(p, '"');
      const __m128i two_after_quote = _mm_and_si128(quote, Is(p - 2, '"'));
      // A field closed right after a line break is damage, so its quote must not follow one.
      const __m128i after_comma =
          _mm_andnot_si128(Is(p - 3, '\n'), _mm_and_si128(two_after_quote, Is(p - 1, ',')));
      const __m128i after_line_end = _mm_and_si128(_mm_and_si128(quote, Is(p - 3, '"')),
                                                   _mm_and_si128(Is(p - 2, '\r'), Is(p - 1, '\n')));
      const __m128i next = Load(p + 1);
      __m128i starts;
      if constexpr (kOneForm) {
        starts =
            _mm_and_si128(_mm_cmpeq_epi8(next, first_[0]), Is(p + 2, static_cast<char>(second_)));
      } else {
        starts = _mm_setzero_si128();
        for (std::size_t i = 0; i < count_; ++i)
          starts = _mm_or_si128(starts, _mm_cmpeq_epi8(next, first_[i]));
        if (second_ >= 0) starts = _mm_and_si128(starts, Is(p + 2, static_cast<char>(second_)));
      }
      starts = _mm_and_si128(quote, starts);
      m.quotes |= Bits(quote, part);
      m.after_comma |= Bits(after_comma, part);
      m.after_line_end |= Bits(after_line_end, part);
      m.name_starts |= Bits(starts, part);
    }
    return m;
  }

 private:
  // Far enough ahead that the next blocks are in the first-level cache when their turn comes.
  static constexpr int kPrefetch = 1024;

  static __m128i Load(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  static __m128i Is(const char* p, char c) { return _mm_cmpeq_epi8(Load(p), _mm_set1_epi8(c)); }
  static std::uint64_t Bits(__m128i lanes, int part) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(lanes)))
           << (16 * part);
  }

  __m128i first_[8];
  std::size_t count_;
  int second_;
};

}  // namespace
}  // namespace Scan
