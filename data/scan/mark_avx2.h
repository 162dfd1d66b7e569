#pragma once

#include <immintrin.h>

#include "walk.h"

// Marks a block 32 bytes at a time. Needs AVX2. Internal linkage.
namespace Scan {
namespace {

// kOneForm: the name has one first byte, and a second byte the marks check too.
template <bool kOneForm>
class MarkAvx2 {
 public:
  explicit MarkAvx2(const NameStart& name) : count_(name.first_count), second_(name.second) {
    for (std::size_t i = 0; i < count_; ++i)
      first_[i] = _mm256_set1_epi8(static_cast<char>(name.first[i]));
  }

  Marks operator()(const char* block) const {
    _mm_prefetch(block + kPrefetch, _MM_HINT_T0);
    Marks m = {0, 0, 0, 0};
    for (int part = 0; part < 2; ++part) {
      const char* p = block + 32 * part;
      const __m256i quote = Is(p, '"');
      const __m256i two_after_quote = _mm256_and_si256(quote, Is(p - 2, '"'));
      // A field closed right after a line break is damage, so its quote must not follow one.
      const __m256i after_comma =
          _mm256_andnot_si256(Is(p - 3, '\n'), _mm256_and_si256(two_after_quote, Is(p - 1, ',')));
      const __m256i after_line_end =
          _mm256_and_si256(_mm256_and_si256(quote, Is(p - 3, '"')),
                           _mm256_and_si256(Is(p - 2, '\r'), Is(p - 1, '\n')));
      const __m256i next = Load(p + 1);
      __m256i starts;
      if constexpr (kOneForm) {
        starts = _mm256_and_si256(_mm256_cmpeq_epi8(next, first_[0]),
                                  Is(p + 2, static_cast<char>(second_)));
      } else {
        starts = _mm256_setzero_si256();
        for (std::size_t i = 0; i < count_; ++i)
          starts = _mm256_or_si256(starts, _mm256_cmpeq_epi8(next, first_[i]));
        if (second_ >= 0) starts = _mm256_and_si256(starts, Is(p + 2, static_cast<char>(second_)));
      }
      starts = _mm256_and_si256(quote, starts);
      m.quotes |= Bits(quote, part);
      m.after_comma |= Bits(after_comma, part);
      m.after_line_end |= Bits(after_line_end, part);
      m.name_starts |= Bits(starts, part);
    }
    return m;
  }

 private:
  static constexpr int kPrefetch = 1024;  // as in MarkSse2

  static __m256i Load(const char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  static __m256i Is(const char* p, char c) {
    return _mm256_cmpeq_epi8(Load(p), _mm256_set1_epi8(c));
  }
  static std::uint64_t Bits(__m256i lanes, int part) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(lanes)))
           << (32 * part);
  }

  __m256i first_[8];
  std::size_t count_;
  int second_;
};

}  // namespace
}  // namespace Scan
