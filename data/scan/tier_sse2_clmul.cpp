#include "count_clmul.h"
#include "lanes_sse2.h"

namespace Scan {

std::size_t WalkSse2Clmul(const char* bytes, std::size_t blocks, const Cp932::Key& key,
                          WalkState* state) {
  return WalkFor<LanesSse2, CountByClmul>(bytes, blocks, key, state);
}

}  // namespace Scan
