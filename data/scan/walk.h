#pragma once

#include <cstddef>
#include <cstdint>

#include "bits.h"
#include "mark.h"

// What the walks share. For the tier files alone: everything here has internal linkage, so each
// is built with its file's flags.
namespace Scan {
namespace {

// Whether the name opening at quote may be key: it is as long, which a quote closing it after as
// many bytes shows. The scanner asks the key itself of the few names that pass; asked here, it
// made the walks a third slower. Near the end of the bytes, before limit, it may always be.
bool MayBeKey(const char* quote, const char* limit, const Cp932::Key& key) {
  const char* stored = quote + 1;
  if (static_cast<std::size_t>(limit - stored) <= key.size) return true;
  return stored[key.size] == '"';
}

// Kept out of the walk's loop, whose registers it would otherwise take.
#if defined(_MSC_VER)
#define QIRO_OUT_OF_LINE __declspec(noinline)
#else
#define QIRO_OUT_OF_LINE [[gnu::noinline]]
#endif

// The names of a block that MayBeKey; out of line, as the walk seldom needs it.
QIRO_OUT_OF_LINE std::uint64_t NamesThatMayBeKey(std::uint64_t names, const char* block,
                                                 const char* limit, const Cp932::Key& key) {
  for (std::uint64_t left = names; left != 0; left &= left - 1) {
    const std::uint64_t bit = left & (0 - left);
    if (!MayBeKey(block + BitIndex(bit), limit, key)) names &= ~bit;
  }
  return names;
}

// What a walk reads in one block: its record openers, its openers out of place, and the record
// openers a wanted name may follow.
struct BlockRoles {
  std::uint64_t record_openers;
  std::uint64_t bad;
  std::uint64_t names;
};

}  // namespace
}  // namespace Scan
