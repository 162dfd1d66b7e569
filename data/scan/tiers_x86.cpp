// The tiers of x86-64, and which of them this processor runs, from cpuid and from what the
// system saves on a task switch.
#if defined(_MSC_VER)
#include <intrin.h>
#else
#include <cpuid.h>
#endif

#include <cstdint>

#include "tiers.h"

namespace Scan {
namespace {

struct Regs {
  std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

Regs Cpuid(std::uint32_t leaf, std::uint32_t subleaf) {
  Regs r;
#if defined(_MSC_VER)
  int out[4];
  __cpuidex(out, static_cast<int>(leaf), static_cast<int>(subleaf));
  r = {static_cast<std::uint32_t>(out[0]), static_cast<std::uint32_t>(out[1]),
       static_cast<std::uint32_t>(out[2]), static_cast<std::uint32_t>(out[3])};
#else
  __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
#endif
  return r;
}

// The register state the system saves on a task switch (XCR0); valid only with OSXSAVE.
std::uint64_t SavedState() {
#if defined(_MSC_VER)
  return _xgetbv(0);
#else
  std::uint32_t low, high;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (std::uint64_t{high} << 32) | low;
#endif
}

bool Bit(std::uint32_t reg, int bit) { return ((reg >> bit) & 1) != 0; }

// Which of Need this processor has.
unsigned Detect() {
  const Regs vendor = Cpuid(0, 0);
  if (vendor.eax < 7) return 0;
  const Regs features = Cpuid(1, 0);
  const bool osxsave = Bit(features.ecx, 27);
  const std::uint64_t state = osxsave ? SavedState() : 0;
  const bool avx_state = (state & 0x6) == 0x6;       // XMM and YMM
  const bool avx512_state = (state & 0xE6) == 0xE6;  // and opmask, ZMM
  const Regs extended = Cpuid(7, 0);
  unsigned has = 0;
  // The structural pass, AVX2's for both tiers, also multiplies carry-less (PCLMULQDQ).
  const bool clmul = Bit(features.ecx, 1);
  if (clmul && avx_state && Bit(features.ecx, 28) && Bit(extended.ebx, 5)) has |= kAvx2;
  if (avx512_state && Bit(extended.ebx, 16) && Bit(extended.ebx, 30)) has |= kAvx512;
  return has;
}

// Slowest first: a search reads with the last one this processor runs.
constexpr Tier kTiers[] = {
    kBytes,
    {"sse2", "SSE2 finds the name at line starts, else passes over the quotes' structure", 0,
     FindSse2, StructureSse2},
    {"avx2", "AVX2 finds the name at line starts, else passes over the quotes' structure", kAvx2,
     FindAvx2, StructureAvx2},
    // The structure pass of AVX-512's own lanes has never run on such a processor: it takes
    // AVX2's, which every AVX-512 processor has.
    {"avx512",
     "AVX-512 finds the name at line starts, else passes over the quotes' structure with AVX2",
     kAvx512 | kAvx2, FindAvx512, StructureAvx2},
};

}  // namespace

std::vector<Tier> SupportedTiers() {
  static const unsigned has = Detect();
  std::vector<Tier> tiers;
  for (const Tier& tier : kTiers) {
    if ((tier.needs & has) == tier.needs) tiers.push_back(tier);
  }
  return tiers;
}

}  // namespace Scan
