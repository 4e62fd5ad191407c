#pragma once
// A stat source's instance number in the ledger (SourceId::instance), owned by the object
// it names. Never handed out twice in a run, and a copy of its owner gets a fresh one (a
// copied card or pet is another source), so rows left behind by an object that died can
// never be taken over by a new one, as they could when the address was the instance.
//
//   struct Card { LedgerInstance ledger; };
//   ledger.Set(stat, {SourceKind::SoulCards, card.ledger.Value()}, 0.05f);
#include <atomic>
#include <cstdint>

class LedgerInstance {
public:
    LedgerInstance() : value_(Next()) {}
    LedgerInstance(const LedgerInstance&) : value_(Next()) {}
    // An assigned owner stays the source it was: its rows keep their instance.
    LedgerInstance& operator=(const LedgerInstance&) { return *this; }

    uint64_t Value() const { return value_; }

private:
    // Below 2^62: the writers that mark their ids with high family bits keep them free.
    static uint64_t Next() {
        static std::atomic<uint64_t> next{1};
        return next.fetch_add(1, std::memory_order_relaxed) & ((uint64_t{1} << 62) - 1);
    }
    uint64_t value_;
};
