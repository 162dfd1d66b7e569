#pragma once

#include <immintrin.h>

#include "walk.h"

// Marks a whole block with one compare a byte. Needs AVX-512 F and BW. Internal linkage.
namespace Scan {
namespace {

// kOneForm: the name has one first byte, and a second byte the marks check too.
template <bool kOneForm>
class MarkAvx512 {
 public:
  explicit MarkAvx512(const NameStart& name) : count_(name.first_count), second_(name.second) {
    for (std::size_t i = 0; i < count_; ++i)
      first_[i] = _mm512_set1_epi8(static_cast<char>(name.first[i]));
  }

  Marks operator()(const char* p) const {
    _mm_prefetch(p + kPrefetch, _MM_HINT_T0);
    const __mmask64 quote = Is(p, '"');
    const __m512i next = _mm512_loadu_si512(p + 1);
    __mmask64 starts = 0;
    if constexpr (kOneForm) {
      starts =
          quote & _mm512_cmpeq_epi8_mask(next, first_[0]) & Is(p + 2, static_cast<char>(second_));
    } else {
      for (std::size_t i = 0; i < count_; ++i)
        starts |= quote & _mm512_cmpeq_epi8_mask(next, first_[i]);
      if (second_ >= 0) starts &= Is(p + 2, static_cast<char>(second_));
    }
    const __mmask64 two_after_quote = quote & Is(p - 2, '"');
    // A field closed right after a line break is damage, so its quote must not follow one.
    return {quote, two_after_quote & Is(p - 1, ',') & ~Is(p - 3, '\n'),
            quote & Is(p - 3, '"') & Is(p - 2, '\r') & Is(p - 1, '\n'), starts};
  }

 private:
  static constexpr int kPrefetch = 1024;  // as in MarkSse2

  static __mmask64 Is(const char* p, char c) {
    return _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p), _mm512_set1_epi8(c));
  }

  __m512i first_[8];
  std::size_t count_;
  int second_;
};

}  // namespace
}  // namespace Scan
