#pragma once
// Every heap allocation of the benchmark program goes through a counting
// operator new (AllocationCounter.cpp), so a benchmark can say how many
// allocations a frame or a step made.
#include <cstdint>

namespace vbench {

uint64_t AllocationCount();

}  // namespace vbench
