#pragma once
// One cell of the armory's card grid: a small face of the card in its rarity colours,
// its soul power, where the loadouts use it, and the new, lock and selection marks.
// A tap hands the cell to the armory.
#include <memory>
#include <string>

#include "cards/Item.h"
#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"

namespace engine {
class Image;
class Label;
}  // namespace engine
class SoulArmoryManager;

class InventoryCardUI : public engine::Behaviour<InventoryCardUI>, public engine::IPointerClickHandler {
public:
    std::shared_ptr<Item> itemData;
    SoulArmoryManager* manager = nullptr;

    engine::Ref<engine::Image> background;
    engine::Ref<engine::Image> typeIcon;
    engine::Ref<engine::Label> soulPowerText;
    engine::Ref<engine::Label> titleText;
    engine::Ref<engine::Label> badgeText;
    engine::Ref<engine::Label> stackText;
    engine::Ref<engine::GameObject> newMark, selectedOutline, multiSelectCircle, lockSelectCircle,
        lockSelectIndicator, permanentLockIcon;

    void Setup(const std::shared_ptr<Item>& card, SoulArmoryManager* owner);
    void SetSingleSelected(bool selected);
    void SetMultiSelected(bool selected);
    void ShowMultiSelectCircle(bool show);
    void ShowLockSelectCircle(bool show);
    void SetLockSelectIndicator(bool locked);
    void SetPermanentLockIconVisible(bool locked);
    void HideLockSelectOverlays();
    void ClearNewCardStateVisuals();
    void RefreshNewCardStateVisuals();
    bool IsSingleSelected() const { return singleSelected_; }

    // The cell template with generated looks.
    static engine::GameObject* CreateTemplate(const std::string& name);

    void OnPointerClick(engine::PointerEventData& e) override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    bool singleSelected_ = false;
};
