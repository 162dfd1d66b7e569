#include "find_lines.h"
#include "lanes_avx2.h"

namespace Scan {

std::size_t FindAvx2Lines(const char* bytes, std::size_t blocks, const Cp932::Key& key,
                          FindState* state, std::uint64_t* starts) {
  return FindLines<LanesAvx2, true>(bytes, blocks, key, state, starts);
}

}  // namespace Scan
