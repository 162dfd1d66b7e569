#pragma once

#include <cstddef>
#include <cstdint>

// The per-instruction-set pieces of the record scanner: plain functions over raw pointers, each
// family in a file of its own compiled with its own instruction-set flags. Nothing here is
// inline, so no code built for a wider instruction set can be picked up by the rest.
namespace scan {

inline constexpr std::size_t kBlock = 64;

// Bit i of each word stands for byte i of one 64-byte block.
struct BlockMarks {
  std::uint64_t quotes;          // '"'
  std::uint64_t after_comma;     // '"' right after `",`: where a field may open
  std::uint64_t after_line_end;  // '"' right after `"\r\n`: where a record may open
  std::uint64_t name_starts;     // '"' followed by what a wanted name may start with
};

// What a wanted name may start with: the byte after its opening quote is one of first[], and
// the byte after that is second unless second is negative.
struct NameStart {
  unsigned char first[8];
  std::size_t first_count;
  int second;
};

// Marks `blocks` blocks from bytes. Reads 3 bytes before bytes and 2 past the last block.
using MarkFn = void (*)(const char* bytes, std::size_t blocks, const NameStart& name,
                        BlockMarks* out);
void MarkSse2(const char* bytes, std::size_t blocks, const NameStart& name, BlockMarks* out);
void MarkAvx2(const char* bytes, std::size_t blocks, const NameStart& name, BlockMarks* out);
void MarkAvx512(const char* bytes, std::size_t blocks, const NameStart& name, BlockMarks* out);

// Which quotes a regular run of records would open records and fields with.
struct BlockRoles {
  std::uint64_t record_openers;  // quote 0 of a record, counting 8 quotes a record
  std::uint64_t field_openers;   // quotes 2, 4 and 6
};

// Counts quotes on from *phase (the quotes already seen since a record start, mod 8) through
// the quotes of `blocks` marks, and leaves *phase where the last block ends.
using RolesFn = void (*)(const BlockMarks* marks, std::size_t blocks, unsigned* phase,
                         BlockRoles* out);
void RolesByShifts(const BlockMarks* marks, std::size_t blocks, unsigned* phase, BlockRoles* out);
void RolesByClmul(const BlockMarks* marks, std::size_t blocks, unsigned* phase, BlockRoles* out);
void RolesByPdep(const BlockMarks* marks, std::size_t blocks, unsigned* phase, BlockRoles* out);

// The ways of reading data.csv, from the careful byte-by-byte one alone to the widest vectors.
enum class Tier { kBytes, kSse2, kSse2Clmul, kAvx2Clmul, kAvx2Pdep, kAvx512 };

// The kernels of one tier; both null for kBytes and for a tier this processor cannot run.
struct Kernels {
  MarkFn mark;
  RolesFn roles;
};
Kernels KernelsOf(Tier tier);

}  // namespace scan
