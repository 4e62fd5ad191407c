#pragma once
// The soul power the player holds, the labels that show it (the screen's total and a
// currency line; either may be none, the cards' scene part hands them over) and the event
// that tells its new total. Owned by the soul armory; included only by the soul cards' own
// sources (and their tests).
//
//   balance.SetLabels(total, nullptr);
//   balance.Show(balance.Total() + gained);   // set, written on the labels, then told
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/data/BigDouble.h"

namespace engine {
class Label;
}

class SoulPowerBalance {
public:
    const engine::BigDouble& Total() const { return total_; }
    void Set(const engine::BigDouble& total) { total_ = total; }
    // Tells the total as it stands.
    void RaiseChanged() { changed_.Raise(total_); }
    engine::Event<const engine::BigDouble&>& Changed() { return changed_; }

    void SetLabels(engine::Label* total, engine::Label* currency);
    engine::Label* TotalLabel() const { return totalLabel_.get(); }
    // The total set, written on the labels, then told: a listener reads the labels as shown.
    void Show(const engine::BigDouble& total);

private:
    engine::BigDouble total_;
    engine::Event<const engine::BigDouble&> changed_;
    engine::Ref<engine::Label> totalLabel_;
    engine::Ref<engine::Label> currencyLabel_;
};
