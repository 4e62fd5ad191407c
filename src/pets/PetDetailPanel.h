#pragma once
// One pet in detail: name, rarity in its colour, icon, stars, the description followed by
// the three-star and five-star passives, the equip button (its label is the screen's), the
// equip instruction and the stat roll panel. Follows the manager while enabled.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Color.h"
#include "pets/PetRecords.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
class RectTransform;
}  // namespace engine
class PetManagerBody;
class PetStatRollPanel;

class PetDetailPanel : public engine::Behaviour<PetDetailPanel> {
public:
    class PassiveDisplayInfo {
    public:
        PassiveDisplayInfo(std::string name, std::string description, int stackCount,
                           std::optional<engine::Color> overrideColor)
            : name_(std::move(name)), description_(std::move(description)), stackCount_(stackCount),
              overrideColor_(overrideColor) {}
        const std::string& Name() const { return name_; }
        const std::string& Description() const { return description_; }
        int StackCount() const { return stackCount_; }
        const std::optional<engine::Color>& OverrideColor() const { return overrideColor_; }

    private:
        std::string name_, description_;
        int stackCount_;
        std::optional<engine::Color> overrideColor_;
    };

    engine::Ref<engine::Label> nameLabel, rarityLabel, descriptionLabel;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Button> equipButton;
    engine::Ref<engine::GameObject> equipInstruction;
    engine::Ref<engine::Label> equipButtonLabel;
    engine::Ref<engine::Label> equipButtonLegacyLabel;  // our labels are all one kind; kept for a second one
    engine::Ref<PetStatRollPanel> statRollPanel;
    engine::Ref<PetManagerBody> petManager;
    engine::Ref<engine::RectTransform> starContainer;
    engine::Ref<engine::GameObject> starPrefab;
    int maxStarVisuals = 6;
    int threeStarThreshold = 3;
    engine::Color threeStarColor{0.95f, 0.8f, 0.35f, 1};
    int fiveStarThreshold = 5;
    engine::Color fiveStarColor{0.4f, 0.75f, 0.65f, 1};

    PetRef currentPet;
    PetInstanceRef currentInstance;
    std::function<void()> onEquip;
    std::vector<engine::Ref<engine::Image>> starImages;
    engine::Color cachedNormalStarColor = engine::Color::White();
    bool hasCachedNormalStarColor = false;
    bool managerSubscribed = false;

    void Show(const PetInstanceRef& instance, std::function<void()> equipCallback);
    void Hide();
    void SetEquipButtonLabel(const std::string& text);
    void SetEquipInstructionVisible(bool isVisible);
    void RefreshCurrentSelectionDisplay();
    static engine::Color GetRarityColor(PetRarity rarity);
    bool IsVisible() const;
    engine::Button* EquipButton() const { return equipButton.get(); }

    void HandlePetStatsChanged(const PetInstanceRef& instance);
    void HandlePetsChanged();

    // The passive sections' text: one line per passive, "<color=#hex>3 <star sprite> xN</color>"
    // then its description in white.
    static void AppendPassiveSection(std::string& text, const std::vector<PassiveDisplayInfo>& passives, int starNumber,
                                     engine::Color defaultColor);
    static std::string ColorHex(engine::Color c);
    std::vector<PassiveDisplayInfo> EnumeratePassivesForTier(PetPassiveTier tier) const;
    void UpdateStarVisuals(int starCount);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    PetManagerBody* ResolveManager();
    void Subscribe();
    void Unsubscribe();
    void FindLabels();
    void UpdateDescription();
    void HandleEquipClicked();

    engine::Subscription equipClick_;
    engine::SubscriptionSet managerSubs_;
};
