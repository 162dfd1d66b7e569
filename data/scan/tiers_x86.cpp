// Which tiers this x86-64 processor runs, from cpuid and from what the system saves on a switch.
#if defined(_MSC_VER)
#include <intrin.h>
#else
#include <cpuid.h>
#endif

#include <cstdint>
#include <cstring>

#include "kernels.h"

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

struct Cpu {
  bool pclmul = false;
  bool avx2 = false;
  bool avx512bw = false;
  bool fast_pdep = false;
};

Cpu Detect() {
  Cpu cpu;
  const Regs vendor = Cpuid(0, 0);
  if (vendor.eax < 1) return cpu;
  char name[12];
  std::memcpy(name, &vendor.ebx, 4);
  std::memcpy(name + 4, &vendor.edx, 4);
  std::memcpy(name + 8, &vendor.ecx, 4);
  const bool amd =
      std::memcmp(name, "AuthenticAMD", 12) == 0 || std::memcmp(name, "HygonGenuine", 12) == 0;

  const Regs features = Cpuid(1, 0);
  std::uint32_t family = (features.eax >> 8) & 0xF;
  if (family == 0xF) family += (features.eax >> 20) & 0xFF;
  cpu.pclmul = Bit(features.ecx, 1);
  const bool popcnt = Bit(features.ecx, 23);
  const bool osxsave = Bit(features.ecx, 27);
  const std::uint64_t state = osxsave ? SavedState() : 0;
  const bool avx_state = (state & 0x6) == 0x6;       // XMM and YMM
  const bool avx512_state = (state & 0xE6) == 0xE6;  // and opmask, ZMM
  if (vendor.eax < 7) return cpu;

  const Regs extended = Cpuid(7, 0);
  cpu.avx2 = avx_state && Bit(features.ecx, 28) && Bit(extended.ebx, 5);
  cpu.avx512bw = avx512_state && Bit(extended.ebx, 16) && Bit(extended.ebx, 30);
  // AMD before Zen 3 (family 19h) runs pdep in microcode, slower than counting by multiply.
  cpu.fast_pdep = Bit(extended.ebx, 8) && popcnt && !(amd && family < 0x19);
  return cpu;
}

}  // namespace

WalkFn WalkOf(Tier tier) {
  static const Cpu cpu = Detect();
  switch (tier) {
    case Tier::kBytes:
      return nullptr;
    case Tier::kSse2:
      return WalkSse2Quotes;
    case Tier::kSse2Clmul:
      return cpu.pclmul ? WalkSse2Clmul : nullptr;
    case Tier::kAvx2Clmul:
      return cpu.avx2 && cpu.pclmul ? WalkAvx2Clmul : nullptr;
    case Tier::kAvx2Pdep:
      return cpu.avx2 && cpu.fast_pdep ? WalkAvx2Pdep : nullptr;
    case Tier::kAvx512:
      // Every processor with AVX-512 BW so far has a fast pdep.
      return cpu.avx512bw && cpu.fast_pdep ? WalkAvx512Pdep : nullptr;
  }
  return nullptr;
}

}  // namespace Scan
