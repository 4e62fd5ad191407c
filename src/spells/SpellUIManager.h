#pragma once
// One spell slot view: the spell's icon, the lock with its world, the cooldown sweep and
// the charges. In the spell screen a tap fills, swaps or focuses the slot; the combat row
// shows the same slots while the fight runs.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
}  // namespace engine
class SpellManager;

class SpellUIManager : public engine::Behaviour<SpellUIManager> {
public:
    int spellSlotIndex = 0;
    int requiredWorldNumber = 1;
    bool armoryMode = false;
    engine::Ref<SpellManager> spellManager;
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Image> frame, icon, cooldownFill;
    engine::Ref<engine::Label> lockLabel, chargesLabel;
    engine::Ref<engine::GameObject> lockOverlay, ping, focusFrame;

    void Refresh();
    void OnClicked();
    bool ShowsSpell() const { return showsSpell_; }
    bool IsLocked() const { return locked_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    engine::Subscription loadoutSub_, modeSub_, clickSub_, resetSub_;
    bool showsSpell_ = false, locked_ = false;
    int shownCharges_ = -1;
};
