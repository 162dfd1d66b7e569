// Block marks 32 bytes at a time. Built with AVX2 enabled for this file alone.
#include <immintrin.h>

#include "kernels.h"

namespace scan {
namespace {

__m256i Load(const char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

__m256i Is(const char* p, char c) { return _mm256_cmpeq_epi8(Load(p), _mm256_set1_epi8(c)); }

std::uint64_t Bits(__m256i lanes, int part) {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(lanes)))
         << (32 * part);
}

}  // namespace

void MarkAvx2(const char* bytes, std::size_t blocks, const NameStart& name, BlockMarks* out) {
  for (std::size_t b = 0; b < blocks; ++b) {
    BlockMarks m = {0, 0, 0, 0};
    for (int part = 0; part < 2; ++part) {
      const char* p = bytes + b * kBlock + 32 * part;
      const __m256i quote = Is(p, '"');
      const __m256i two_after_quote = _mm256_and_si256(quote, Is(p - 2, '"'));
      const __m256i after_comma = _mm256_and_si256(two_after_quote, Is(p - 1, ','));
      const __m256i after_line_end =
          _mm256_and_si256(_mm256_and_si256(quote, Is(p - 3, '"')),
                           _mm256_and_si256(Is(p - 2, '\r'), Is(p - 1, '\n')));
      const __m256i next = Load(p + 1);
      __m256i first = _mm256_setzero_si256();
      for (std::size_t i = 0; i < name.first_count; ++i) {
        first = _mm256_or_si256(
            first, _mm256_cmpeq_epi8(next, _mm256_set1_epi8(static_cast<char>(name.first[i]))));
      }
      __m256i starts = _mm256_and_si256(quote, first);
      if (name.second >= 0) {
        starts = _mm256_and_si256(starts, Is(p + 2, static_cast<char>(name.second)));
      }
      m.quotes |= Bits(quote, part);
      m.after_comma |= Bits(after_comma, part);
      m.after_line_end |= Bits(after_line_end, part);
      m.name_starts |= Bits(starts, part);
    }
    out[b] = m;
  }
}

}  // namespace scan
