#pragma once
// Every heap allocation of the benchmark program goes through a counting
// operator new (AllocationCounter.cpp), so a benchmark can say how many
// allocations a frame or a step made.
#include <cstdint>

namespace vbench {

uint64_t AllocationCount();
// While on, and the program runs with VBENCH_TRACE_ALLOCATIONS=1 in its environment,
// every allocation prints its call stack to stderr: which call allocates in a step that
// should not.
void TraceAllocations(bool on);

}  // namespace vbench
