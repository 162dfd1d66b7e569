#include "find_lines.h"
#include "lanes_avx2.h"
#include "structure.h"

namespace Scan {

std::size_t FindAvx2(const char* bytes, std::size_t blocks, const Cp932::Key& key, FindState* state,
                     std::uint64_t* starts) {
  return FindLines<LanesAvx2, true>(bytes, blocks, key, state, starts);
}

std::size_t StructureAvx2(const char* bytes, std::size_t blocks, const Cp932::Key& key,
                          StructureState* state) {
  return StructureOf<LanesAvx2>(bytes, blocks, key, state);
}

}  // namespace Scan
