#include "find_lines.h"
#include "lanes_avx512.h"

namespace Scan {

std::size_t FindAvx512(const char* bytes, std::size_t blocks, const Cp932::Key& key,
                       FindState* state, std::uint64_t* starts) {
  return FindLines<LanesAvx512, true>(bytes, blocks, key, state, starts);
}

}  // namespace Scan
