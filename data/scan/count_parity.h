#pragma once

#include <cstdint>

#include "walk.h"

// Quote roles from three prefix parities, for the tiers that differ only in how they take a
// prefix XOR (bit i: the XOR of bits 0 to i). Internal linkage, as in walk.h.
namespace Scan {
namespace {

std::uint64_t AllIf(std::uint64_t bit) { return std::uint64_t{0} - bit; }

// An odd prefix parity over the quotes picks every second quote from the first: the openers.
// The same over the openers picks those of fields 1 and 3; over those, the record openers.
// Carried from block to block, the three parities are the bits of (8 - phase) mod 8.
template <std::uint64_t (*kPrefixXor)(std::uint64_t)>
class CountByParity {
 public:
  explicit CountByParity(unsigned phase) {
    const unsigned missing = (8 - phase) & 7;
    quotes_odd_ = AllIf(missing & 1);
    openers_odd_ = AllIf((missing >> 1) & 1);
    fields_1_3_odd_ = AllIf((missing >> 2) & 1);
  }

  Roles Next(std::uint64_t quotes) {
    const std::uint64_t quote_parity = kPrefixXor(quotes) ^ quotes_odd_;
    const std::uint64_t openers = quotes & quote_parity;
    const std::uint64_t opener_parity = kPrefixXor(openers) ^ openers_odd_;
    const std::uint64_t fields_1_3 = openers & opener_parity;
    const std::uint64_t field_parity = kPrefixXor(fields_1_3) ^ fields_1_3_odd_;
    const std::uint64_t records = fields_1_3 & field_parity;
    quotes_odd_ = AllIf(quote_parity >> 63);
    openers_odd_ = AllIf(opener_parity >> 63);
    fields_1_3_odd_ = AllIf(field_parity >> 63);
    return {records, openers & ~records};
  }

  unsigned Phase() const {
    const auto missing =
        static_cast<unsigned>((quotes_odd_ & 1) | (openers_odd_ & 2) | (fields_1_3_odd_ & 4));
    return (8 - missing) & 7;
  }

 private:
  std::uint64_t quotes_odd_, openers_odd_, fields_1_3_odd_;
};

}  // namespace
}  // namespace Scan
