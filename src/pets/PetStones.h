#pragma once
// The bonding and awakening stone balances: read from the store, saved with every change.
// Owned by the pet manager, which reports each change on its events. Included only by the
// pets' own sources (and their tests).
//
//   stones.Load(PetStones::Kind::Bonding);
//   if (stones.Add(PetStones::Kind::Bonding, 20)) ...      // saved: report the new balance
//   if (stones.TrySpend(PetStones::Kind::Awakening, 10)) ...
class PetStones {
public:
    enum class Kind { Bonding, Awakening };

    // A balance from the store (a negative stored one reads as 0); returns it.
    int Load(Kind kind);
    int Balance(Kind kind) const { return kind == Kind::Bonding ? bonding_ : awakening_; }
    // True when the balance changed (and was saved); an amount below 1 changes nothing.
    bool Add(Kind kind, int amount);
    // True when paid: an amount of 0 or less is paid without a change; false when the
    // balance is short (nothing changes).
    bool TrySpend(Kind kind, int amount);
    // The balance as it stands, for benchmarks and tests that need a full purse; not saved.
    void SetForTests(Kind kind, int amount) { At(kind) = amount; }

private:
    int& At(Kind kind) { return kind == Kind::Bonding ? bonding_ : awakening_; }
    void Save(Kind kind) const;

    int bonding_ = 0;
    int awakening_ = 0;
};
