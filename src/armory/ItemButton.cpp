#include "armory/ItemButton.h"

#include <algorithm>

#include "app/audio/DualVolumeControl.h"
#include "armory/ArmorManager.h"
#include "armory/ArmoryManager.h"
#include "armory/BowManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Slider.h"
#include "fmt/format.h"

namespace {

void Show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
template <class G>
void Show(const engine::Ref<G>& graphic, bool on) {
    if (graphic) graphic->gameObject()->SetActive(on);
}

}  // namespace

template <class T>
ItemButton<T>::ItemButton(const ItemButton& other)
    : engine::Cloneable<ItemButton<T>>(other),
      item(other.item),
      button(other.button),
      manager(other.manager),
      iconImage(other.iconImage),
      selectionBackground(other.selectionBackground),
      progressFillImage(other.progressFillImage),
      rarityColorImage(other.rarityColorImage),
      glowImage(other.glowImage),
      equippedIndicator(other.equippedIndicator),
      progressSlider(other.progressSlider),
      progressText(other.progressText),
      levelText(other.levelText),
      newIndicatorText(other.newIndicatorText),
      pingFx(other.pingFx),
      upgradeFx(other.upgradeFx),
      newIndicatorObject(other.newIndicatorObject),
      armoryManager(other.armoryManager),
      normalColor(other.normalColor),
      selectedColor(other.selectedColor),
      lockedColor(other.lockedColor),
      lockedSelectedColor(other.lockedSelectedColor),
      defaultProgressColor(other.defaultProgressColor),
      equippedColor(other.equippedColor),
      unlockedIconColor(other.unlockedIconColor),
      lockedIconColor(other.lockedIconColor),
      normalLevelColor(other.normalLevelColor),
      selectedLevelColor(other.selectedLevelColor),
      minRarityForGlow(other.minRarityForGlow) {}

template <class T>
void ItemButton<T>::OnCloned(const engine::CloneMap& map) {
    button = map.Map(button);
    iconImage = map.Map(iconImage);
    selectionBackground = map.Map(selectionBackground);
    progressFillImage = map.Map(progressFillImage);
    rarityColorImage = map.Map(rarityColorImage);
    glowImage = map.Map(glowImage);
    equippedIndicator = map.Map(equippedIndicator);
    progressSlider = map.Map(progressSlider);
    progressText = map.Map(progressText);
    levelText = map.Map(levelText);
    newIndicatorText = map.Map(newIndicatorText);
    pingFx = map.Map(pingFx);
    upgradeFx = map.Map(upgradeFx);
    newIndicatorObject = map.Map(newIndicatorObject);
}

template <class T>
void ItemButton<T>::Awake() {
    if (!button) button = this->gameObject()->template GetComponent<engine::Button>();
    if (button) clickSub_ = button->onClick.Subscribe([this] { OnButtonClick(); });
}

template <class T>
void ItemButton<T>::OnDestroy() {
    clickSub_.Reset();
}

template <class T>
bool ItemButton<T>::IsPingVisible() const {
    return pingFx && pingFx->activeInHierarchy();
}

template <class T>
bool ItemButton<T>::ShowsGlow() const {
    return IsUnlocked() && static_cast<int>(item->rarity) >= static_cast<int>(minRarityForGlow);
}

template <class T>
void ItemButton<T>::Initialize(std::shared_ptr<const Item> newItem, int initialProgress, int newLevel,
                               int newMaxProgress, bool isNewlyAcquired) {
    item = std::move(newItem);
    progress = initialProgress;
    level = newLevel;
    maxProgress = newMaxProgress;
    isSelected = isEquipped = false;
    if (!item) {
        SetAllUIActive(false);
        if (progressText) progressText->SetText("Error");
        return;
    }
    SetAllUIActive(true);
    if (iconImage) {
        iconImage->spriteName = item->icon;
        iconImage->color = IsUnlocked() ? unlockedIconColor : lockedIconColor;
    }
    if (rarityColorImage) rarityColorImage->color = item->rarityColor;
    UpdateProgressUI(progress, level, maxProgress);
    SetNewOrCount(1, isNewlyAcquired);
    if (glowImage) {
        engine::Color c = item->rarityColor;
        if (c.a <= 0) c.a = 1;
        glowImage->color = c;
        Show(glowImage, ShowsGlow());
    }
    UpdateVisualState();
}

template <class T>
void ItemButton<T>::SetAllUIActive(bool active) {
    Show(iconImage, active);
    Show(levelText, active);
    Show(rarityColorImage, active);
    Show(selectionBackground, active);
    Show(progressSlider, active && IsUnlocked());
    Show(progressText, active && IsUnlocked());
    Show(glowImage, active && ShowsGlow());
    Show(equippedIndicator, active && isEquipped && IsUnlocked());
    if (!active) {
        Show(newIndicatorObject, false);
        Show(pingFx, false);
        Show(upgradeFx, false);
    }
}

template <class T>
void ItemButton<T>::UpdateProgressUI(int newProgress, int newLevel, int newMaxProgress) {
    const bool unlocked = item && newLevel > 0;
    if (progressSlider) {
        Show(progressSlider, unlocked);
        progressSlider->maxValue = static_cast<float>(std::max(1, newMaxProgress));
        progressSlider->SetValueWithoutNotify(static_cast<float>(std::clamp(newProgress, 0, std::max(0, newMaxProgress))));
    }
    if (progressText) {
        Show(progressText, unlocked);
        progressText->SetText(fmt::format("{}/{}", newProgress, newMaxProgress));
    }
    if (levelText) levelText->SetText(fmt::format("Lvl {}", newLevel));
    if (progressFillImage && item) {
        const engine::Color want = newProgress < newMaxProgress ? defaultProgressColor : item->rarityColor;
        const engine::Color& have = progressFillImage->color;
        const float d = (want.r - have.r) * (want.r - have.r) + (want.g - have.g) * (want.g - have.g) +
                        (want.b - have.b) * (want.b - have.b) + (want.a - have.a) * (want.a - have.a);
        if (d >= 1e-10f) progressFillImage->color = want;
    }
}

template <class T>
void ItemButton<T>::SetNewOrCount(int count, bool isNew) {
    if (!newIndicatorObject) return;
    if (isNew) {
        newIndicatorObject->SetActive(true);
        if (newIndicatorText) newIndicatorText->SetText("NEW");
    } else if (count < 2) {
        newIndicatorObject->SetActive(false);
    } else {
        newIndicatorObject->SetActive(true);
        if (newIndicatorText) newIndicatorText->SetText(fmt::format("x{}", count));
    }
}

template <class T>
void ItemButton<T>::SetPingActive(bool on) {
    Show(pingFx, on && IsUnlocked());
}

template <class T>
void ItemButton<T>::SetUpgradeFxActive(bool on) {
    Show(upgradeFx, on && IsUnlocked());
}

template <class T>
void ItemButton<T>::SetSelected(bool on) {
    isSelected = on;
    UpdateVisualState();
}

template <class T>
void ItemButton<T>::SetEquipped(bool on) {
    isEquipped = on;
    Show(equippedIndicator, on && IsUnlocked());
    UpdateVisualState();
}

template <class T>
void ItemButton<T>::UpdateVisualState() {
    if (selectionBackground) {
        if (IsUnlocked())
            selectionBackground->color = isSelected ? selectedColor : isEquipped ? equippedColor : normalColor;
        else
            selectionBackground->color = isSelected ? lockedSelectedColor : lockedColor;
    }
    if (levelText) levelText->color = isSelected ? selectedLevelColor : normalLevelColor;
}

template <class T>
void ItemButton<T>::SelectAndPreview(bool playSelectionSound) {
    if (manager) manager->OnButtonClicked(this);
    if (armoryManager && item) T::ShowOnCard(*armoryManager, item, progress);
    if (newIndicatorObject && newIndicatorObject->activeSelf()) {
        if (manager) {
            if (auto* record = manager->FindRecord(item.get()); record && record->isNewlyAcquired) {
                record->isNewlyAcquired = false;
                manager->SaveInventory();
            }
        }
        newIndicatorObject->SetActive(false);
    }
    if (playSelectionSound)
        if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->PlayInventorySelectionSound();
}

// A double tap selects silently and equips an owned item; the button's click handles a single tap.
template <class T>
void ItemButton<T>::OnPointerClick(engine::PointerEventData& e) {
    if (e.clickCount < 2) return;
    SelectAndPreview(false);
    if (IsUnlocked() && armoryManager) T::TryEquipSelected(*armoryManager);
}

template class ItemButton<BowTraits>;
template class ItemButton<ArmorTraits>;
