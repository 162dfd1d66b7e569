// Processors without x86 vectors read with the careful byte-by-byte path alone.
#include "kernels.h"

namespace Scan {

WalkFn WalkOf(Tier) { return nullptr; }

}  // namespace Scan
