#pragma once

#include <emmintrin.h>

#include <cstdint>

// Compares 16 bytes at a time; every x86-64 processor has SSE2. Internal linkage.
namespace Scan {
namespace {

struct LanesSse2 {
  static constexpr int kWidth = 16;
  using Bytes = __m128i;
  using Mask = __m128i;  // a lane of all ones where a compare holds

  static Bytes Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static Bytes Splat(char c) { return _mm_set1_epi8(c); }
  static Bytes SplatWord(std::uint16_t w) { return _mm_set1_epi16(static_cast<short>(w)); }
  static Bytes OrBytes(Bytes a, Bytes b) { return _mm_or_si128(a, b); }
  static Mask Equal(Bytes a, Bytes b) { return _mm_cmpeq_epi8(a, b); }
  // Where a 16-bit word equals b's, without saying which of its bytes.
  static Mask EqualWords(Bytes a, Bytes b) { return _mm_cmpeq_epi16(a, b); }
  static Mask None() { return _mm_setzero_si128(); }
  static Mask And(Mask a, Mask b) { return _mm_and_si128(a, b); }
  static Mask Or(Mask a, Mask b) { return _mm_or_si128(a, b); }
  static Mask AndNot(Mask a, Mask b) { return _mm_andnot_si128(b, a); }
  // Where m holds and a equals b.
  static Mask EqualWhere(Mask m, Bytes a, Bytes b) { return And(m, Equal(a, b)); }
  static Mask EqualWordsWhere(Mask m, Bytes a, Bytes b) { return And(m, EqualWords(a, b)); }
  static bool Any(Mask m) { return _mm_movemask_epi8(m) != 0; }
  static std::uint64_t Bits(Mask m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); }
  // Of a mask of EqualWords: both bits of each word that holds.
  static std::uint64_t WordBits(Mask m) { return Bits(m); }
};

}  // namespace
}  // namespace Scan
