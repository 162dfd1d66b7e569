#include "find_lines.h"
#include "lanes_sse2.h"

namespace Scan {

std::size_t FindSse2Lines(const char* bytes, std::size_t blocks, const Cp932::Key& key,
                          FindState* state, std::uint64_t* starts) {
  return FindLines<LanesSse2, false>(bytes, blocks, key, state, starts);
}

}  // namespace Scan
