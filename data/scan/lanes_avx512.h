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
  static Mask Equal(Bytes a, Bytes b) { return _mm512_cmpeq_epi8_mask(a, b); }
  static Mask None() { return 0; }
  static Mask And(Mask a, Mask b) { return a & b; }
  static Mask Or(Mask a, Mask b) { return a | b; }
  static Mask AndNot(Mask a, Mask b) { return a & ~b; }
  static std::uint64_t Bits(Mask m) { return m; }
};

}  // namespace
}  // namespace Scan
