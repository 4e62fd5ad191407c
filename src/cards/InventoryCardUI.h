#pragma once
// One cell of the armory's card grid: a small face of the card in its rarity colours,
// its soul power (an artifact's stack, a deleted card's time left), where the loadouts
// use it, and the new, lock and selection marks. A tap hands the cell to the armory; a
// press held for half a second starts multi-select. Cells come from the pool "InventoryCard"
// and go back to it: borrowed, a cell forgets its card and armory; returned, it shows no marks.
#include <memory>
#include <string>

#include "app/pools/PoolManager.h"
#include "cards/Item.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/ui/EventHandlers.h"

namespace engine {
class Image;
class ParticleSystem;
class Label;
}  // namespace engine
class SoulArmoryManagerBody;

class InventoryCardUI : public engine::Behaviour<InventoryCardUI>,
                        public engine::IPointerDownHandler,
                        public engine::IPointerUpHandler,
                        public engine::IPointerClickHandler,
                        public PoolManager::IPoolable {
public:
    static constexpr float LONG_PRESS_DURATION = 0.5f;
    static constexpr float DELETED_TIME_REFRESH_INTERVAL = 30.0f;
    static constexpr const char* SOUL_POWER_SPRITE = "<sprite name=\"SoulPowerIcon\">";
    static constexpr const char* NEW_CARD_LABEL = "N";
    static constexpr const char* PoolTag = "InventoryCard";

    std::shared_ptr<Item> itemData;
    SoulArmoryManagerBody* manager = nullptr;

    engine::Ref<engine::Image> cardTypeIconImage;
    // Motes rising over the cell in the card's rarity colour.
    engine::Ref<engine::ParticleSystem> rarityParticleSystem;
    engine::Ref<engine::Label> soulPowerText;
    engine::Ref<engine::Label> titleText;
    engine::Ref<engine::Label> isNewText;
    engine::Ref<engine::Label> loadoutUsageText;
    engine::Ref<engine::Image> loadoutUsageBadgeBackground;
    engine::Ref<engine::Image> equippedFrameImage;
    engine::Ref<engine::Image> cardBackgroundImage;
    engine::Ref<engine::GameObject> shineEffectRect, checkmarkImage, circleImage, circleSelectedIndicator,
        lockSelectCircle, lockSelectIndicator, lockedIcon;
    std::string bowSprite = "SoulCardIconBow", armorSprite = "SoulCardIconArmor", spellSprite = "SoulCardIconSpell",
                artifactSprite = "SoulCardIconArtifact";

    engine::Color currentLoadoutBadgeBackgroundColor{0.18f, 0.17f, 0.14f, 0.94f};
    engine::Color otherLoadoutBadgeBackgroundColor{0.14f, 0.16f, 0.18f, 0.92f};
    engine::Color currentLoadoutBadgeTextColor{0.95f, 0.89f, 0.70f, 1};
    engine::Color otherLoadoutBadgeTextColor{0.82f, 0.86f, 0.88f, 1};
    engine::Color equippedFrameEquippedColor{0.74f, 0.68f, 0.50f, 1};
    engine::Color usedInOtherLoadoutFrameColor{0.48f, 0.51f, 0.52f, 1};
    engine::Color upgradedSoulPowerColor{0.96f, 0.82f, 0.32f, 1};
    engine::Color defaultIconColor{1, 1, 1, 1};

    bool isPointerDown = false;
    bool isLongPressTriggered = false;
    float timePressStarted = 0;

    void Setup(const std::shared_ptr<Item>& card, SoulArmoryManagerBody* owner);
    void RefreshSoulPowerText();
    void ApplyLoadoutUsageLabel();
    void RefreshNewCardGlow();
    void RefreshNewCardStateVisuals() { RefreshNewCardGlow(); }
    void ResetNewCardVisuals();
    void ClearNewCardStateVisuals() { ResetNewCardVisuals(); }
    void SetDefaultIconColor(engine::Color c) {
        defaultIconColor = c;
        hasDefaultIconColor_ = true;
    }
    const std::shared_ptr<Item>& GetItemData() const { return itemData; }

    void SetSingleSelected(bool selected);
    void SetMultiSelected(bool selected);
    void ShowMultiSelectCircle(bool show);
    void ShowLockSelectCircle(bool show);
    void SetLockSelectIndicator(bool locked);
    void SetPermanentLockIconVisible(bool locked);
    void HideAllOverlays();
    void HideLockSelectOverlays();
    bool IsSingleSelected() const { return singleSelected_; }

    // The cell template with generated looks.
    static engine::GameObject* CreateTemplate(const std::string& name);

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnPointerClick(engine::PointerEventData& e) override;
    void OnSpawnedFromPool() override;
    void OnDespawnedToPool() override;
    void OnDisable() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    void OnLongPress();
    void ScheduleDeletedTimeRefresh();
    void EnsureLoadoutUsageBadge();
    void ShowBadge(bool shown);
    bool singleSelected_ = false;
    bool hasDefaultIconColor_ = false;
    bool hasDefaultSoulPowerTextColor_ = false;
    engine::Color defaultSoulPowerTextColor_{1, 1, 1, 1};
    bool hasDefaultCardBackgroundColor_ = false;
    engine::Color defaultCardBackgroundColor_{1, 1, 1, 1};
};
