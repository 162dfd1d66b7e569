#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels.h"

// Quote roles from three prefix parities, shared by the kernels that differ only in how they
// take a prefix XOR. For those kernel files alone: everything here has internal linkage.
namespace scan {
namespace {

// Bit i of the result: the XOR of bits 0 to i of x.
using PrefixXorFn = std::uint64_t (*)(std::uint64_t x);

std::uint64_t AllIf(std::uint64_t bit) { return std::uint64_t{0} - bit; }

// An odd prefix parity over the quotes picks every second quote from the first: the openers.
// The same over the openers picks those of fields 1 and 3; over those, the record openers.
// Carried from block to block, the three parities are the bits of (8 - phase) mod 8.
template <PrefixXorFn kPrefixXor>
void RolesByParity(const BlockMarks* marks, std::size_t blocks, unsigned* phase, BlockRoles* out) {
  const unsigned missing = (8 - *phase) & 7;
  std::uint64_t quotes_odd = AllIf(missing & 1);
  std::uint64_t openers_odd = AllIf((missing >> 1) & 1);
  std::uint64_t fields_1_3_odd = AllIf((missing >> 2) & 1);
  for (std::size_t b = 0; b < blocks; ++b) {
    const std::uint64_t in_field = kPrefixXor(marks[b].quotes) ^ quotes_odd;
    const std::uint64_t openers = marks[b].quotes & in_field;
    const std::uint64_t every_second = kPrefixXor(openers) ^ openers_odd;
    const std::uint64_t fields_1_3 = openers & every_second;
    const std::uint64_t every_fourth = kPrefixXor(fields_1_3) ^ fields_1_3_odd;
    const std::uint64_t records = fields_1_3 & every_fourth;
    out[b].record_openers = records;
    out[b].field_openers = openers & ~records;
    quotes_odd = AllIf(in_field >> 63);
    openers_odd = AllIf(every_second >> 63);
    fields_1_3_odd = AllIf(every_fourth >> 63);
  }
  *phase =
      (8 - static_cast<unsigned>((quotes_odd & 1) | (openers_odd & 2) | (fields_1_3_odd & 4))) & 7;
}

}  // namespace
}  // namespace scan
