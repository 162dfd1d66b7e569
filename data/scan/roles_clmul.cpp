// Quote roles with a prefix XOR by one carry-less multiply. Built with PCLMULQDQ enabled for
// this file alone.
#include <emmintrin.h>
#include <wmmintrin.h>

#include "kernels.h"
#include "roles_by_parity.h"

namespace scan {
namespace {

// x times all ones, carry-less: bit i gathers bits 0 to i of x.
std::uint64_t PrefixXorByClmul(std::uint64_t x) {
  const __m128i product =
      _mm_clmulepi64_si128(_mm_set_epi64x(0, static_cast<long long>(x)), _mm_set1_epi8(-1), 0);
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(product));
}

}  // namespace

void RolesByClmul(const BlockMarks* marks, std::size_t blocks, unsigned* phase, BlockRoles* out) {
  RolesByParity<PrefixXorByClmul>(marks, blocks, phase, out);
}

}  // namespace scan
