// Quote roles with a prefix XOR of six shifts: any processor.
#include "kernels.h"
#include "roles_by_parity.h"

namespace scan {
namespace {

std::uint64_t PrefixXorByShifts(std::uint64_t x) {
  for (int shift = 1; shift < 64; shift *= 2) x ^= x << shift;
  return x;
}

}  // namespace

void RolesByShifts(const BlockMarks* marks, std::size_t blocks, unsigned* phase, BlockRoles* out) {
  RolesByParity<PrefixXorByShifts>(marks, blocks, phase, out);
}

}  // namespace scan
