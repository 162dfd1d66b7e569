#include "lanes_sse2.h"
#include "walk_pairs.h"

namespace Scan {

std::size_t WalkSse2Pairs(const char* bytes, std::size_t blocks, const Cp932::Key& key,
                          WalkState* state) {
  return WalkPairsFor<LanesSse2>(bytes, blocks, key, state);
}

}  // namespace Scan
