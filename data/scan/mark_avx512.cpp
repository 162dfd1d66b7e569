// Block marks a whole block at a time. Built with AVX-512 F and BW enabled for this file alone.
#include <immintrin.h>

#include "kernels.h"

namespace scan {
namespace {

__mmask64 Is(const char* p, char c) {
  return _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p), _mm512_set1_epi8(c));
}

}  // namespace

void MarkAvx512(const char* bytes, std::size_t blocks, const NameStart& name, BlockMarks* out) {
  for (std::size_t b = 0; b < blocks; ++b) {
    const char* p = bytes + b * kBlock;
    _mm_prefetch(p + 1024, _MM_HINT_T0);
    const __mmask64 quote = Is(p, '"');
    const __m512i next = _mm512_loadu_si512(p + 1);
    __mmask64 first = 0;
    for (std::size_t i = 0; i < name.first_count; ++i) {
      first |= _mm512_cmpeq_epi8_mask(next, _mm512_set1_epi8(static_cast<char>(name.first[i])));
    }
    __mmask64 starts = quote & first;
    if (name.second >= 0) starts &= Is(p + 2, static_cast<char>(name.second));
    const __mmask64 two_after_quote = quote & Is(p - 2, '"');
    out[b].quotes = quote;
    out[b].after_comma = two_after_quote & Is(p - 1, ',');
    out[b].after_line_end = quote & Is(p - 3, '"') & Is(p - 2, '\r') & Is(p - 1, '\n');
    out[b].name_starts = starts;
  }
}

}  // namespace scan
