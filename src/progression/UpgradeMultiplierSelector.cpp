/*
 * Turns the three toggles into one number and tells listeners when it may have changed. Start
 * reads and colours before it subscribes, so the initial state raises no event; from then on a
 * change of any toggle reads all three again.
 */
#include "progression/UpgradeMultiplierSelector.h"

#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"

void UpgradeMultiplierSelector::Awake() {
    ClaimInstanceIfFree();
}

void UpgradeMultiplierSelector::OnDestroy() {
    ReleaseInstance();
}

void UpgradeMultiplierSelector::Start() {
    ReadToggles();
    ColourBackgrounds();
    for (engine::Toggle* t : {x1Toggle.get(), x10Toggle.get(), x50Toggle.get()})
        if (t) toggleSubs_ += t->onValueChanged.Subscribe([this](bool) { OnToggleChanged(); });
}

void UpgradeMultiplierSelector::OnToggleChanged() {
    ReadToggles();
    ColourBackgrounds();
    OnMultiplierChanged.Raise(multiplier);
}

// The first toggle that is on wins, in the order 1, 10, 50. With none on, as can happen midway
// through a switch, the last multiplier stays.
void UpgradeMultiplierSelector::ReadToggles() {
    if (x1Toggle && x1Toggle->isOn())
        multiplier = 1;
    else if (x10Toggle && x10Toggle->isOn())
        multiplier = 10;
    else if (x50Toggle && x50Toggle->isOn())
        multiplier = 50;
}

void UpgradeMultiplierSelector::ColourBackgrounds() {
    auto colour = [this](engine::Image* bg, engine::Toggle* t) {
        if (bg) bg->color = t && t->isOn() ? highlightedColor : normalColor;
    };
    colour(x1Background.get(), x1Toggle.get());
    colour(x10Background.get(), x10Toggle.get());
    colour(x50Background.get(), x50Toggle.get());
}
