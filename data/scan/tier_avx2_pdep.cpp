#include "count_pdep.h"
#include "lanes_avx2.h"

namespace Scan {

std::size_t WalkAvx2Pdep(const char* bytes, std::size_t blocks, const Cp932::Key& key,
                         WalkState* state) {
  return WalkFor<LanesAvx2, CountByPdep>(bytes, blocks, key, state);
}

}  // namespace Scan
