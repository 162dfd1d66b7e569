#include "count_pdep.h"
#include "lanes_avx512.h"

namespace Scan {

std::size_t WalkAvx512Pdep(const char* bytes, std::size_t blocks, const Cp932::Key& key,
                           WalkState* state) {
  return WalkFor<LanesAvx512, CountByPdep>(bytes, blocks, key, state);
}

}  // namespace Scan
