#pragma once

#include <cstddef>

// Bytes live on the heap through operator new, counted by the benchmark binary's own
// operator new and delete. The benchmark runs on one thread.
namespace HeapCounter {

std::size_t Live();

// The most bytes live since the last ResetPeak.
std::size_t Peak();

void ResetPeak();

}  // namespace HeapCounter
