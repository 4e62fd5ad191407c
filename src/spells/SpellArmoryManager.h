#pragma once
// The spell screen's detail panel: icon, name and rarity in the rarity colour, level, the
// description with the level's live values, the upgrade steps (those not reached greyed),
// cooldown and damage, and one button that equips into the first free slot, unequips, or
// starts (and aborts) picking the slot to replace. It also owns the screen's action marker
// "PingSignal", which the armory slots copy.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Color.h"
#include "spells/Spell.h"

namespace engine {
class Button;
class GameObject;
class Label;
class Image;
}  // namespace engine

class SpellArmoryManager : public engine::Behaviour<SpellArmoryManager> {
public:
    // What the field effects' templates know (they live on the combat floor, which fills
    // these); none: the built-in value.
    struct Hooks {
        std::function<std::optional<float>(const engine::GameObject* effectTemplate)> tornadoLifetime;
        std::function<std::optional<float>(const engine::GameObject* effectTemplate)> froststrikeFreezeDuration;
    };
    static Hooks hooks;

    engine::Ref<engine::Image> spellIconImage;
    engine::Ref<engine::Label> cooldownText, spellNameText, spellDescriptionText, spellUpgradeInfoText, spellDamageText,
        spellLevelText;
    engine::Ref<engine::Button> equipButton;
    engine::Ref<engine::GameObject> armoryPanel;
    engine::Ref<engine::GameObject> spellArmoryPingFx;
    engine::Ref<engine::Label> rarityText;
    engine::Ref<engine::Image> rarityFrame, rarityFrameSecondary;
    engine::Color enabledColor = engine::Color::White();
    engine::Color lockedUpgradeInfoColor = engine::Color::FromBytes(140, 140, 140, 255);

    SpellRef selectedSpell;

    // Our screen's extras: a close button, the shard balance.
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Label> shardsLabel;
    // The scene's hook-ups that live as long as this screen.
    engine::SubscriptionSet sceneBindings;

    static engine::Color RarityColor(SpellRarity r);
    static std::string_view RarityName(SpellRarity r) { return SpellRarityName(r); }

    engine::GameObject* ArmoryPingTemplate() const { return spellArmoryPingFx.get(); }

    void UpdateSpellArmoryPanel(const SpellRef& spell, int spellProgress, int spellLevel);
    // The panel on a spell at the level of the player's copy (0 when not owned); none closes it.
    void ShowSpell(const SpellRef& spell);
    void CloseSpellViewPanel();
    void EquipSelectedSpell();
    void AbortSlotSelectionMode();
    void UpdateEquipButtonText();
    engine::Label* GetButtonLabel() const;
    void SetArmoryPing(bool hasActionableSpellState);
    bool IsPingVisible() const;
    bool IsOpen() const;

    std::string BuildCombinedUpgradeInfo(const Spell* spell, int spellLevel) const;
    std::string FormatUpgradeInfo(std::string_view rawInfo, int currentLevel) const;
    static void ApplyDynamicTags(std::string& desc, const Spell& spell, int level);
    static std::string ColorizeNumber(float val, int decimals, bool pct);

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void ShowShards(int balance);
    engine::Subscription loadoutSub_, equipSub_, closeSub_, shardsSub_;
    int shownShards_ = -1;
};
