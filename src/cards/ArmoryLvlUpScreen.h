#pragma once
// The Card Lvl Up mode's screen: whether the mode is on and the card it levels, the next
// level's copy beside the card with its view, the cost line, the clear cover that answers
// taps on a refused Lvl Up button, and the "Not enough Soul Power!" line with where it
// starts. A Lvl Up pays its price, changes an equipped card's stats by the difference and
// flashes the card view. Owned by the soul armory, which is its Host on each call; the
// cards' scene part hands over the objects (any may be none). Included only by the soul
// cards' own sources (and their tests).
//
//   screen.SetPreview(view, container);  screen.SetCostText(label);
//   screen.Enter(host, card);  screen.PerformLvlUp(host);  screen.Abort(host);
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "engine/math/Vector.h"

namespace engine {
class Animator;
class Button;
class GameObject;
class Label;
class RectTransform;
}  // namespace engine
class ArmoryButtons;
class Card;
class CardViewTemplates;
class InventoryCardUI;
class Item;
class SoulArmoryManagerBody;
class UpgradeFxPacing;
struct SoulArmoryTuning;

class ArmoryLvlUpScreen {
public:
    using ItemRef = std::shared_ptr<Item>;
    static constexpr int MaxLowRarityUpgrades = 50;

    // What the mode asks of the armory.
    class Host {
    public:
        virtual const SoulArmoryTuning& ScreenTuning() const = 0;
        virtual const ArmoryButtons& Buttons() const = 0;
        virtual const CardViewTemplates& Templates() const = 0;
        virtual ItemRef SelectedCard() const = 0;
        virtual void EndLockSelectMode(bool apply) = 0;
        virtual void CloseCompareView() = 0;
        virtual void PreviewItem(const ItemRef& item, bool useEternalInventoryCardPrefab) = 0;
        virtual bool IsCardViewVisible() const = 0;
        virtual const engine::BigDouble& TotalSoulPower() const = 0;
        virtual void UpdateSoulPowerText(const engine::BigDouble& total) = 0;
        virtual int GetCurrentEquippedSlotIndex(const ItemRef& card) const = 0;
        virtual void RemoveStatsFromSystems(const ItemRef& card) = 0;
        virtual void ApplyStatsToSystems(const ItemRef& card, bool archerRows) = 0;
        virtual void SaveAllCardLoadouts() = 0;
        virtual const std::vector<InventoryCardUI*>& InventoryCells() const = 0;
        virtual SoulArmoryManagerBody* CellOwner() = 0;
        virtual void UpdateEquippedSlotForItem(const ItemRef& item) = 0;
        // The detail view's card, its view and its card component.
        virtual engine::GameObject* PreviewCardInstance() const = 0;
        virtual engine::GameObject* GetPreviewCardView() const = 0;
        virtual Card* GetPreviewCardComponent() const = 0;
        // The flash's pacing, and its routine on the armory's component.
        virtual UpgradeFxPacing& Fx() = 0;
        virtual void StartFxRoutine(engine::Routine routine) = 0;
        virtual void StopFxRoutine() = 0;
        // The cover's tap, bound to the hint.
        virtual void BindOverlayTap(engine::Button* tap) = 0;

    protected:
        ~Host() = default;
    };

    // --- the scene's objects (any may be none) ---
    void SetPreview(engine::GameObject* view, engine::RectTransform* container);
    void SetCostText(engine::Label* label);
    void SetShortText(engine::Label* label);
    engine::GameObject* PreviewView() const { return previewView_.get(); }
    engine::RectTransform* PreviewContainer() const { return previewContainer_.get(); }
    engine::GameObject* PreviewCardInstance() const { return previewInstance_.get(); }
    engine::Label* CostText() const { return costText_.get(); }
    engine::Label* ShortText() const { return shortText_.get(); }
    engine::GameObject* DisabledOverlay() const { return disabledOverlay_.get(); }
    // The shown preview's card (the next level's copy).
    const ItemRef& PreviewItem() const { return previewItem_; }

    // --- the mode ---
    bool InUpgradeMode() const { return inUpgradeMode_; }
    const ItemRef& Candidate() const { return candidate_; }
    // The card a Lvl Up levels, without the mode's views (a hold's or a test's own).
    void SetCandidate(const ItemRef& card) { candidate_ = card; }
    static bool IsMaxed(const Item& card);
    static bool IsIntroActive();
    static Item CreateUpgradedItemCopy(const ItemRef& base);
    void Enter(Host& host, const ItemRef& item);
    void Abort(Host& host);
    void UpdateCostText(Host& host);
    void ShowPreviewCard(Host& host, const ItemRef& base);
    void PerformLvlUp(Host& host);
    // The cover over the Lvl Up button (made once); the tap to bind, when made now.
    engine::Button* SetupDisabledOverlay(engine::Button* lvlUpButton);
    // The tooltip over the Lvl Up button, else the short line that fades.
    void ShowNotEnoughHint(const SoulArmoryTuning& tuning, engine::Button* lvlUpButton);
    void HidePreviewView() const;

    // --- the flash on the detail view ---
    static void RefreshMainCardView(Host& host, const ItemRef& card);
    static void SetPreviewFlashVisible(Host& host, bool visible);
    static void SetFxSuppressed(Host& host, bool suppressed);
    static engine::Routine FlashThenRefresh(Host& host, ItemRef card, float waitOverride);
    static void RestartFxOnAnimator(engine::Animator* animator, const SoulArmoryTuning& tuning);
    static void PlayReleaseCue();

private:
    bool inUpgradeMode_ = false;
    ItemRef candidate_;
    engine::Ref<engine::GameObject> previewView_;
    engine::Ref<engine::RectTransform> previewContainer_;
    engine::Ref<engine::GameObject> previewInstance_;
    ItemRef previewItem_;  // the next level's copy the preview shows
    engine::Ref<engine::GameObject> disabledOverlay_;
    engine::Ref<engine::Label> costText_;
    engine::Ref<engine::Label> shortText_;
    engine::Vector2 shortTextStart_;
};
