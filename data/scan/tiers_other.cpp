// Processors without x86 vectors read with the careful byte-by-byte path alone.
#include "tiers.h"

namespace Scan {

std::vector<Tier> SupportedTiers() { return {kBytes}; }

}  // namespace Scan
