#pragma once
// Short reads of the stat ledger for tests: one source kind's term of a stat.
#include "state/StatLedger.h"

namespace vtest {

inline float LedgerSum(Stat stat, SourceKind kind) { return StatLedger::Game().Sum(stat, kind); }
inline float LedgerProduct(Stat stat, SourceKind kind) { return StatLedger::Game().Product(stat, kind); }

}  // namespace vtest
