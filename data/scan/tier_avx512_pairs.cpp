#include "lanes_avx512.h"
#include "walk_pairs.h"

namespace Scan {

std::size_t WalkAvx512Pairs(const char* bytes, std::size_t blocks, const Cp932::Key& key,
                            WalkState* state) {
  return WalkPairsFor<LanesAvx512>(bytes, blocks, key, state);
}

}  // namespace Scan
