/*
 * Keeps two stone balances in memory and writes the changed one to its own store key. Load must
 * run before Add or TrySpend: both save the in-memory balance, which starts at 0 and would replace
 * the stored total.
 */
#include "pets/PetStones.h"

#include <algorithm>

#include "app/save/PPAdapter.h"
#include "economy/CurrencyBalance.h"
#include "pets/PetSaveKeys.h"

namespace {
const auto& KeyOf(PetStones::Kind kind) {
    return kind == PetStones::Kind::Bonding ? PetSaves::BondingStones : PetSaves::AwakeningStones;
}
}  // namespace

int PetStones::Load(Kind kind) {
    const auto& key = KeyOf(kind);
    return At(kind) = CurrencyBalance::Loaded(key, key.Get());
}

void PetStones::Save(Kind kind) const {
    // A balance below zero is stored as 0.
    KeyOf(kind).Set(std::max(0, Balance(kind)));
    MyGame::PPAdapter::Save();
}

bool PetStones::Add(Kind kind, int amount) {
    if (amount < 1) return false;
    At(kind) += amount;
    Save(kind);
    return true;
}

bool PetStones::TrySpend(Kind kind, int amount) {
    if (amount <= 0) return true;
    if (Balance(kind) < amount) return false;
    At(kind) -= amount;
    Save(kind);
    return true;
}
