#pragma once

#include <vector>

#include "kernels.h"

// The tiers of the record scanner, each stated once in its row of tiers_x86.cpp. Apart from
// kernels.h so that no kernel file sees the standard library's inline code.
namespace Scan {

// What a tier needs of the processor beyond x86-64 itself, which has SSE2.
enum Need : unsigned {
  kAvx2 = 1 << 0,    // AVX2 and PCLMULQDQ, and the system saving YMM
  kAvx512 = 1 << 1,  // AVX-512 F and BW, and the system saving ZMM
};

// A way of reading data.csv: the careful byte-by-byte path alone, or with one instruction set's
// kernels. Its name is the one it has everywhere: file, CMake and benchmark.
struct Tier {
  const char* name;
  const char* description;
  unsigned needs;  // of Need
  // Both null for the careful path alone. Where a wanted name may start a line, which finds
  // most names; and the pass over the quotes' structure, which the records in turn go by.
  FindFn find;
  StructureFn structure;
};

inline constexpr Tier kBytes = {"bytes", "the careful path alone, byte by byte", 0, nullptr,
                                nullptr};

// The tiers this build has that this processor runs, kBytes first, the fastest last.
std::vector<Tier> SupportedTiers();

}  // namespace Scan
