#pragma once
// The eternal-wave reward tiers ("#1", "#2", "#3", "Top 10%" with their bonding stones), one
// row each from a template, as the board client states them; refilled whenever it is shown.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Image;
class Label;
}  // namespace engine

class EternalWaveRewardTierRow : public engine::Behaviour<EternalWaveRewardTierRow> {
public:
    engine::Ref<engine::Label> rankLabel, rewardLabel;
    engine::Ref<engine::Image> iconImage;
    std::string rewardFormat = "{0}";
    std::string rewardSpriteFormat = "<sprite name=\"BondingStoneSymbol\"> {0}";

    // With a picture and an icon, the number beside it; else the symbol inside the text.
    void Configure(const std::string& rank, int bondingStones, const std::string& icon);
    void OnCloned(const engine::CloneMap& map) override;
};

class EternalWaveRewardTierPanel : public engine::Behaviour<EternalWaveRewardTierPanel> {
public:
    engine::Ref<engine::Label> titleText;
    engine::Ref<engine::GameObject> rowContainer;
    engine::Ref<EternalWaveRewardTierRow> rowTemplate;
    std::string titleLabel = "Eternal Wave Rewards";
    std::string bondingStoneIcon = "BondingStoneSymbol";  // a sprite name; empty: none

    void Populate();
    // Every child of the container but the template's own object, last first.
    void ClearRows();
    void OnEnable() override { Populate(); }
};
