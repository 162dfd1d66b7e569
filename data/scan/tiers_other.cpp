// Processors without x86 vectors read with the careful byte-by-byte path alone.
#include "kernels.h"

namespace scan {

WalkFn WalkOf(Tier) { return nullptr; }

}  // namespace scan
