#include "lanes_avx2.h"
#include "walk_pairs.h"

namespace Scan {

std::size_t WalkAvx2Pairs(const char* bytes, std::size_t blocks, const Cp932::Key& key,
                          WalkState* state) {
  return WalkPairsFor<LanesAvx2>(bytes, blocks, key, state);
}

}  // namespace Scan
