#pragma once
// One spell card: in the inventory grid, and on the draw panel where it plays the reveal
// (rarity steps, accents, shakes, the hidden silhouette and the final punch). A tap in the
// grid selects the spell or fills the slot that waits for one; a tap on a draw card skips
// or closes the draw panel.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Color.h"
#include "spells/Spell.h"

namespace engine {
class Button;
class Image;
class Label;
class PanelGroup;
class ParticleSystem;
class GameObject;
}  // namespace engine
class SpellArmoryManager;
class SpellManager;

class SpellButton : public engine::Behaviour<SpellButton> {
public:
    SpellRef spell;
    engine::Ref<engine::ParticleSystem> spawnEffect;
    engine::Ref<SpellArmoryManager> spellArmoryManager;
    engine::Ref<SpellManager> spellManager;
    bool isDrawCard = false;

    // Parts of the card (set by the template's builder).
    engine::Ref<engine::Button> button;
    engine::Ref<engine::PanelGroup> group;
    engine::Ref<engine::Image> frame, icon, progressFill, silhouette, accent;
    engine::Ref<engine::Label> nameLabel, levelLabel, progressLabel, rarityLabel;
    engine::Ref<engine::GameObject> newBadge, upgradeFx, selectedFrame, content;

    // The reveal's state, read back by the draw panel.
    SpellRarity shownRarity = SpellRarity::Common;
    bool hiddenSilhouette = false;
    int shakesPlayed = 0;
    int strongAccents = 0;

    static engine::Color RarityColor(SpellRarity r);

    void Initialize(const SpellRef& s, int progress, int level, int maxProgress, bool isNewlyAcquired);
    void SetUpgradeFxActive(bool active);
    void SetSelected(bool selected);
    void ResetRevealPresentation();
    void ApplyRarityStepVisual(SpellRarity rarity, bool hidden);
    void PlayStepAccent(SpellRarity rarity, bool strong);
    // Seconds the shake lasts.
    float PlayStepShake(bool strong);
    void PlayRevealAnticipation(float seconds);
    void FinishReveal(float revealDuration, float iconPunchScale);

    void OnClicked();

    void Awake() override;
    void OnDestroy() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    engine::Subscription clickSub_;
};
