#pragma once

#include <cstdint>

// For the tier files alone: internal linkage, so that each is built with its file's flags.
namespace Scan {
namespace {

// Which bit a mask of one set bit has set, without a compiler's builtin (de Bruijn).
int BitIndex(std::uint64_t one_bit) {
  constexpr std::uint64_t kDeBruijn = 0x03f79d71b4cb0a89;
  constexpr int kIndex[64] = {0,  1,  48, 2,  57, 49, 28, 3,  61, 58, 50, 42, 38, 29, 17, 4,
                              62, 55, 59, 36, 53, 51, 43, 22, 45, 39, 33, 30, 24, 18, 12, 5,
                              63, 47, 56, 27, 60, 41, 37, 16, 54, 35, 52, 21, 44, 32, 23, 11,
                              46, 26, 40, 15, 34, 20, 31, 10, 25, 14, 19, 9,  13, 8,  7,  6};
  return kIndex[(one_bit * kDeBruijn) >> 58];
}

}  // namespace
}  // namespace Scan
