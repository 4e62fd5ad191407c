#pragma once
// The spell screen's detail panel and its equip button, and the ping on the spells tab
// that says something can be upgraded or equipped.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "spells/Spell.h"

namespace engine {
class Button;
class GameObject;
class Label;
class Image;
}  // namespace engine
class SpellManager;

class SpellArmoryManager : public engine::Behaviour<SpellArmoryManager> {
public:
    engine::Ref<SpellManager> spellManager;
    engine::Ref<engine::GameObject> spellViewPanel, armoryPing;
    engine::Ref<engine::Label> nameLabel, rarityLabel, levelLabel, descriptionLabel, cooldownLabel, equipLabel;
    engine::Ref<engine::Image> icon, frame;
    engine::Ref<engine::Button> equipButton, closeButton;
    engine::Ref<engine::Label> shardsLabel;
    // The scene's hook-ups that live as long as this screen.
    engine::SubscriptionSet sceneBindings;

    void SetArmoryPing(bool visible);
    // Closes the detail panel and clears the focused slot and the selection.
    void CloseSpellViewPanel();
    void ShowSpell(const SpellRef& spell);
    void OnEquipButtonClicked();
    bool IsPingVisible() const;

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void Refresh();
    engine::Subscription selectionSub_, loadoutSub_, modeSub_, equipSub_, closeSub_, shardsSub_;
    int shownShards_ = -1;
    void ShowShards(int balance);
    SpellRef shown_;
};
