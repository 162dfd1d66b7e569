// Quote roles by depositing a repeating pattern of 8 onto the quotes. Built with BMI2 and
// POPCNT enabled for this file alone; chosen only where pdep is not microcoded.
#include <immintrin.h>

#include "kernels.h"

namespace scan {
namespace {

constexpr std::uint64_t kRecordPattern = 0x0101010101010101;  // quote 0 of every 8
constexpr std::uint64_t kFieldPattern = 0x5454545454545454;   // quotes 2, 4 and 6

std::uint64_t RotateRight(std::uint64_t x, unsigned n) { return (x >> n) | (x << ((64 - n) & 63)); }

}  // namespace

void RolesByPdep(const BlockMarks* marks, std::size_t blocks, unsigned* phase, BlockRoles* out) {
  unsigned seen = *phase;
  for (std::size_t b = 0; b < blocks; ++b) {
    const std::uint64_t quotes = marks[b].quotes;
    // Pattern bit i goes to the block's i-th quote, which is quote seen + i of its record.
    out[b].record_openers = _pdep_u64(RotateRight(kRecordPattern, seen), quotes);
    out[b].field_openers = _pdep_u64(RotateRight(kFieldPattern, seen), quotes);
    seen = (seen + static_cast<unsigned>(_mm_popcnt_u64(quotes))) & 7;
  }
  *phase = seen;
}

}  // namespace scan
