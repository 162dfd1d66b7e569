#pragma once

#include <emmintrin.h>
#include <wmmintrin.h>

#include "count_parity.h"

// Prefix XOR by one carry-less multiply: x times all ones. Needs PCLMULQDQ.
namespace Scan {
namespace {

std::uint64_t PrefixXorByClmul(std::uint64_t x) {
  const __m128i product =
      _mm_clmulepi64_si128(_mm_set_epi64x(0, static_cast<long long>(x)), _mm_set1_epi8(-1), 0);
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(product));
}

using CountByClmul = CountByParity<PrefixXorByClmul>;

}  // namespace
}  // namespace Scan
