#pragma once

#include <immintrin.h>

#include <cstdint>

// Compares 32 bytes at a time. Needs AVX2. Internal linkage.
namespace Scan {
namespace {

struct LanesAvx2 {
  static constexpr int kWidth = 32;
  using Bytes = __m256i;
  using Mask = __m256i;  // a lane of all ones where a compare holds

  static Bytes Load(const char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  static Bytes Splat(char c) { return _mm256_set1_epi8(c); }
  static Bytes SplatWord(std::uint16_t w) { return _mm256_set1_epi16(static_cast<short>(w)); }
  static Bytes OrBytes(Bytes a, Bytes b) { return _mm256_or_si256(a, b); }
  static Mask Equal(Bytes a, Bytes b) { return _mm256_cmpeq_epi8(a, b); }
  // Where a 16-bit word equals b's, without saying which of its bytes.
  static Mask EqualWords(Bytes a, Bytes b) { return _mm256_cmpeq_epi16(a, b); }
  static Mask None() { return _mm256_setzero_si256(); }
  static Mask And(Mask a, Mask b) { return _mm256_and_si256(a, b); }
  static Mask Or(Mask a, Mask b) { return _mm256_or_si256(a, b); }
  static Mask AndNot(Mask a, Mask b) { return _mm256_andnot_si256(b, a); }
  // Where m holds and a equals b.
  static Mask EqualWhere(Mask m, Bytes a, Bytes b) { return And(m, Equal(a, b)); }
  static Mask EqualWordsWhere(Mask m, Bytes a, Bytes b) { return And(m, EqualWords(a, b)); }
  static bool Any(Mask m) { return _mm256_testz_si256(m, m) == 0; }
  static std::uint64_t Bits(Mask m) { return static_cast<unsigned>(_mm256_movemask_epi8(m)); }
  // Of a mask of EqualWords: both bits of each word that holds.
  static std::uint64_t WordBits(Mask m) { return Bits(m); }
};

}  // namespace
}  // namespace Scan
