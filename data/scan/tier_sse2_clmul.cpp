#include "count_clmul.h"
#include "mark_sse2.h"

namespace Scan {

std::size_t WalkSse2Clmul(const char* bytes, std::size_t blocks, const NameStart& name,
                          WalkState* state) {
  return WalkFor<MarkSse2, CountByClmul>(bytes, blocks, name, state);
}

}  // namespace Scan
