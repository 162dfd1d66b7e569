// Processors without x86 vectors read with the careful byte-by-byte path alone.
#include "kernels.h"

namespace scan {

Kernels KernelsOf(Tier) { return {nullptr, nullptr}; }

}  // namespace scan
