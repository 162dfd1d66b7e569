// The walk with SSE2, a prefix XOR by shifts: any x86-64 processor.
#include "count_parity.h"
#include "mark_sse2.h"

namespace Scan {

std::size_t WalkSse2Shifts(const char* bytes, std::size_t blocks, const NameStart& name,
                           WalkState* state) {
  return WalkFor<MarkSse2, CountByShifts>(bytes, blocks, name, state);
}

}  // namespace Scan
