#include "walk_quotes.h"

namespace Scan {

std::size_t WalkSse2Quotes(const char* bytes, std::size_t blocks, const Cp932::Key& key,
                           WalkState* state) {
  return Walk<QuoteByQuote>(bytes, blocks, NameStartOf(key), state);
}

}  // namespace Scan
