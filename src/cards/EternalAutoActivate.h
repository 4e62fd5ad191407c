#pragma once
// The player's switch for taking arriving eternal cards at once ("EternalAutoActivateCards",
// one for both slots; off until the player turns it on), and the screen's toggle for it with
// the row it sits in (either may be none; the cards' scene part hands them over). Owned by
// the soul armory, which binds the toggle and takes the cards; included only by the soul
// cards' own sources (and their tests).
//
//   autoActivate.SetSwitch(toggle, row);
//   autoActivate.Load();  autoActivate.ShowSwitch(eternalSlot);
//   if (autoActivate.Enabled()) ...take the card...
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Toggle;
}  // namespace engine

class EternalAutoActivate {
public:
    // The stored choice; nothing stored keeps the current value.
    void Load();
    // Stored at once.
    void Set(bool enabled);
    bool Enabled() const { return enabled_; }

    void SetSwitch(engine::Toggle* toggle, engine::GameObject* row);
    engine::Toggle* Switch() const { return toggle_.get(); }
    // The switch with its caption (the toggle itself where no row was handed over).
    engine::GameObject* Row() const;
    // The toggle shows the choice without telling it; only the eternal slot takes cards, so
    // its row shows there alone.
    void ShowSwitch(bool eternalSlot) const;

private:
    bool enabled_ = false;
    engine::Ref<engine::Toggle> toggle_;
    engine::Ref<engine::GameObject> row_;
};
