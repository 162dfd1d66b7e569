#include "find_lines.h"
#include "lanes_sse2.h"
#include "structure.h"

namespace Scan {

std::size_t FindSse2(const char* bytes, std::size_t blocks, const Cp932::Key& key, FindState* state,
                     std::uint64_t* starts) {
  return FindLines<LanesSse2, false>(bytes, blocks, key, state, starts);
}

std::size_t StructureSse2(const char* bytes, std::size_t blocks, const Cp932::Key& key,
                          StructureState* state) {
  return StructureOf<LanesSse2>(bytes, blocks, key, state);
}

}  // namespace Scan
