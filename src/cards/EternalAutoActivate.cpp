#include "cards/EternalAutoActivate.h"

#include "app/save/PPAdapter.h"
#include "cards/CardSaveKeys.h"

void EternalAutoActivate::Load() {
    if (CardSaveKeys::EternalAutoActivateCards.Has()) enabled_ = CardSaveKeys::EternalAutoActivateCards.Get() == 1;
}

void EternalAutoActivate::Set(bool enabled) {
    enabled_ = enabled;
    CardSaveKeys::EternalAutoActivateCards.Set(enabled ? 1 : 0);
    MyGame::PPAdapter::Save();
}
