#pragma once
// The soul power the player holds, and the event that tells its new total. Owned by the soul
// armory, which shows the total on its labels between the change and the event; included
// only by the soul cards' own sources (and their tests).
//
//   balance.Set(balance.Total() + gained);
//   ...the labels...
//   balance.RaiseChanged();
#include "engine/core/Event.h"
#include "engine/data/BigDouble.h"

class SoulPowerBalance {
public:
    const engine::BigDouble& Total() const { return total_; }
    void Set(const engine::BigDouble& total) { total_ = total; }
    // Tells the total as it stands.
    void RaiseChanged() { changed_.Raise(total_); }
    engine::Event<const engine::BigDouble&>& Changed() { return changed_; }

private:
    engine::BigDouble total_;
    engine::Event<const engine::BigDouble&> changed_;
};
