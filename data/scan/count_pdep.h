#pragma once

#include <immintrin.h>

#include "walk.h"

// Quote roles by depositing a pattern that repeats every 8 bits onto the quotes. Needs BMI2
// and POPCNT; chosen only where pdep is not microcoded.
namespace Scan {
namespace {

constexpr std::uint64_t RotateRight(std::uint64_t x, unsigned n) {
  return (x >> n) | (x << ((64 - n) & 63));
}

// A pattern turned on by each phase: for phase k, bit i is quote k + i of a record.
struct PhasePatterns {
  std::uint64_t by_phase[8];
};

constexpr PhasePatterns ByPhase(std::uint64_t pattern) {
  PhasePatterns p{};
  for (unsigned k = 0; k < 8; ++k) p.by_phase[k] = RotateRight(pattern, k);
  return p;
}

constexpr PhasePatterns kRecordPatterns = ByPhase(0x0101010101010101);  // quote 0 of every 8
constexpr PhasePatterns kFieldPatterns = ByPhase(0x5454545454545454);   // quotes 2, 4 and 6

class CountByPdep {
 public:
  explicit CountByPdep(unsigned phase) : seen_(phase) {}

  // Pattern bit i goes to the block's i-th quote, which is quote seen + i of its record.
  Roles Next(std::uint64_t quotes) {
    const Roles r = {_pdep_u64(kRecordPatterns.by_phase[seen_], quotes),
                     _pdep_u64(kFieldPatterns.by_phase[seen_], quotes)};
    seen_ = (seen_ + static_cast<unsigned>(_mm_popcnt_u64(quotes))) & 7;
    return r;
  }

  unsigned Phase() const { return seen_; }

 private:
  unsigned seen_;
};

}  // namespace
}  // namespace Scan
