/*
 * Loads and stores the player's on/off choice, and copies it to an optional screen toggle whose
 * row is shown or hidden by slot.
 */
#include "cards/EternalAutoActivate.h"

#include "app/save/PPAdapter.h"
#include "cards/CardSaveKeys.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Toggle.h"

void EternalAutoActivate::Load() {
    // Only a stored 1 means on; any other stored number reads as off.
    if (CardSaveKeys::EternalAutoActivateCards.Has()) enabled_ = CardSaveKeys::EternalAutoActivateCards.Get() == 1;
}

void EternalAutoActivate::Set(bool enabled) {
    enabled_ = enabled;
    CardSaveKeys::EternalAutoActivateCards.Set(enabled ? 1 : 0);
    MyGame::PPAdapter::Save();
}

void EternalAutoActivate::SetSwitch(engine::Toggle* toggle, engine::GameObject* row) {
    toggle_ = toggle;
    row_ = row;
}

engine::GameObject* EternalAutoActivate::Row() const {
    if (row_) return row_.get();
    return toggle_ ? toggle_->gameObject() : nullptr;
}

void EternalAutoActivate::ShowSwitch(bool eternalSlot) const {
    engine::Toggle* toggle = toggle_.get();
    // Without a toggle a row that was handed over is left as it is.
    if (!toggle) return;
    toggle->SetIsOnWithoutNotify(enabled_);
    Row()->SetActive(eternalSlot);
}
