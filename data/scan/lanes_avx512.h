#pragma once

#include <immintrin.h>

#include <cstdint>

// Compares a whole block at once, into a mask register. Needs AVX-512 F and BW. Internal
// linkage.
namespace Scan {
namespace {

struct LanesAvx512 {
  static constexpr int kWidth = 64;
  using Bytes = __m512i;
  using Mask = __mmask64;

  static Bytes Load(const char* p) { return _mm512_loadu_si512(p); }
  static Bytes Splat(char c) { return _mm512_set1_epi8(c); }
  static Bytes SplatWord(std::uint16_t w) { return _mm512_set1_epi16(static_cast<short>(w)); }
  static Bytes OrBytes(Bytes a, Bytes b) { return _mm512_or_si512(a, b); }
  static Mask Equal(Bytes a, Bytes b) { return _mm512_cmpeq_epi8_mask(a, b); }
  // Where a 16-bit word equals b's, without saying which of its bytes.
  static Mask EqualWords(Bytes a, Bytes b) { return _mm512_cmpeq_epi16_mask(a, b); }
  static Mask None() { return 0; }
  static Mask And(Mask a, Mask b) { return a & b; }
  static Mask Or(Mask a, Mask b) { return a | b; }
  static Mask AndNot(Mask a, Mask b) { return a & ~b; }
  // Where m holds and a equals b.
  static Mask EqualWhere(Mask m, Bytes a, Bytes b) { return _mm512_mask_cmpeq_epi8_mask(m, a, b); }
  static Mask EqualWordsWhere(Mask m, Bytes a, Bytes b) {
    return _mm512_mask_cmpeq_epi16_mask(static_cast<__mmask32>(m), a, b);
  }
  static bool Any(Mask m) { return m != 0; }
  static std::uint64_t Bits(Mask m) { return m; }
  // Of a mask of EqualWords: both bits of each word that holds.
  static std::uint64_t WordBits(Mask m) {
    return _mm512_movepi8_mask(_mm512_movm_epi16(static_cast<__mmask32>(m)));
  }
};

}  // namespace
}  // namespace Scan
