#pragma once

#include <cstdio>
#include <cstdlib>

// Stops the fuzzer on a broken invariant, so the input that broke it is kept.
inline void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}
