#include "walk_quotes.h"

namespace Scan {

std::size_t WalkSse2Quotes(const char* bytes, std::size_t blocks, const NameStart& name,
                           WalkState* state) {
  return Walk<QuoteByQuote>(bytes, blocks, name, state);
}

}  // namespace Scan
