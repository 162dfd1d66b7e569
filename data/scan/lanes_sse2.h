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
  static Mask Equal(Bytes a, Bytes b) { return _mm_cmpeq_epi8(a, b); }
  static Mask None() { return _mm_setzero_si128(); }
  static Mask And(Mask a, Mask b) { return _mm_and_si128(a, b); }
  static Mask Or(Mask a, Mask b) { return _mm_or_si128(a, b); }
  static Mask AndNot(Mask a, Mask b) { return _mm_andnot_si128(b, a); }
  static std::uint64_t Bits(Mask m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); }
};

}  // namespace
}  // namespace Scan
