#pragma once

#include <cstddef>
#include <cstdint>

#include "cp932_key.h"

// The per-instruction-set pieces of the record scanner: plain functions over raw pointers, one
// a tier, each in a file of its own compiled with its own instruction-set flags. Nothing here
// is inline, so no code built for a wider instruction set can be picked up by the rest.
namespace Scan {

inline constexpr std::size_t kBlock = 64;

// What the structural pass carries from block to block, and what it found where it stopped.
struct StructureState {
  // In: the bit of the first block at which a sure record start lies, while fresh; how many
  // bytes are data.
  bool fresh = true;
  std::uint64_t first = 0;
  std::size_t limit = 0;
  // Carried: all ones when the block before ended inside quotes (its last byte, read again,
  // tells the rest).
  std::uint64_t inside = 0;
  // Out: the last block before the stop that holds record ends (LFs outside quotes), and those.
  std::size_t last_block = SIZE_MAX;
  std::uint64_t last_ends = 0;
  // Out, for the block it stopped at: its record ends, the bytes that do not read as they would
  // from the record start, and the record ends after which a name that may be key opens.
  std::uint64_t ends = 0;
  std::uint64_t bad = 0;
  std::uint64_t names = 0;
};

// Finds, from a sure record start, the record ends outside quotes through `blocks` blocks, and
// stops at the first block holding a byte that may read otherwise or the end before a name that
// may be key. Returns that block's index, or blocks. Reads the byte before each block but a
// fresh one, and 67 bytes past the end.
using StructureFn = std::size_t (*)(const char* bytes, std::size_t blocks, const Cp932::Key& key,
                                    StructureState* state);
std::size_t StructureSse2(const char* bytes, std::size_t blocks, const Cp932::Key& key,
                          StructureState* state);
std::size_t StructureAvx2(const char* bytes, std::size_t blocks, const Cp932::Key& key,
                          StructureState* state);

// How a search of line starts looks for the name: by the two bytes of key at anchor, counted
// (count set: the blocks holding them are added to counted, and nothing is found) or found.
// An anchor past 0 is only for a key whose matches all hold its own bytes; the search sets it
// to 0 when those bytes prove common, and goes on by the first two.
struct FindState {
  std::size_t anchor = 0;
  bool count = false;
  std::size_t counted = 0;
};

// The most bytes before its start a search of line starts reads, as its anchor allows.
inline constexpr std::size_t kMostBefore = 64;

// Looks through `blocks` blocks for where a wanted name may begin a line: a name whose bytes at
// state->anchor are key's there (those of key.first and key.second for anchor 0), one or two
// bytes after an LF. Returns the index of the first block holding such an anchor, with the mask
// of the anchors in *starts (of the names' starts for anchor 0, as state->anchor then is), or
// blocks. Reads
// anchor + 2 bytes before bytes, and 64 past the end. key has a first byte.
using FindFn = std::size_t (*)(const char* bytes, std::size_t blocks, const Cp932::Key& key,
                               FindState* state, std::uint64_t* starts);
std::size_t FindSse2(const char* bytes, std::size_t blocks, const Cp932::Key& key, FindState* state,
                     std::uint64_t* starts);
std::size_t FindAvx2(const char* bytes, std::size_t blocks, const Cp932::Key& key, FindState* state,
                     std::uint64_t* starts);
std::size_t FindAvx512(const char* bytes, std::size_t blocks, const Cp932::Key& key,
                       FindState* state, std::uint64_t* starts);

}  // namespace Scan
