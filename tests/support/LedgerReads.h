#pragma once
// Short reads of the stat ledger for tests: one source kind's term of a stat.
#include "state/StatLedger.h"

namespace vtest {

inline float LedgerSum(Stat stat, SourceKind kind) { return StatLedger::Game().Sum(stat, kind); }
inline float LedgerProduct(Stat stat, SourceKind kind) { return StatLedger::Game().Product(stat, kind); }
// How many live rows of one key a kind holds (one per source that grants it).
inline int LedgerRows(StatKey key, SourceKind kind) {
    int n = 0;
    StatLedger::Game().ForEachRow(key.stat, [&](SourceId id, uint16_t sub, float) { n += sub == key.sub && id.kind == kind; });
    return n;
}

}  // namespace vtest
