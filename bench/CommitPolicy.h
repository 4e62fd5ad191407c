#pragma once
// The program's save policy (tools/main.cpp) inside a benchmark: a change asks for a
// commit, and the frame's end commits at most once a second of real time. A benchmark of
// one change runs under it and calls FrameEndCommit() after each change, as the frame end
// would; CommitsSince says how many transactions the timed loop really made.
#include <cstdint>

#include "engine/data/PrefStore.h"

namespace vbench {

inline void UseProgramCommitPolicy() { engine::PrefStore::SetCommitInterval(1.0); }
inline void FrameEndCommit() { engine::PrefStore::Default().FlushIfDue(); }
inline uint64_t Commits() { return engine::PrefStore::Default().commitCount(); }

}  // namespace vbench
