#include "count_pdep.h"
#include "lanes_avx512.h"

namespace Scan {

std::size_t WalkAvx512Pdep(const char* bytes, std::size_t blocks, const NameStart& name,
                           WalkState* state) {
  return WalkFor<LanesAvx512, CountByPdep>(bytes, blocks, name, state);
}

}  // namespace Scan
