/*
 * Fills a container with one row per reward tier by cloning a template row. Populate sets the
 * title and clears the old rows before it looks for the client, so without a client the title
 * stands over an empty list. Each clone is configured first and activated after, which lets the
 * template itself stay inactive.
 */
#include "leaderboards/EternalWaveRewardTierPanel.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "leaderboards/LeaderboardEternalRewards.h"
#include "leaderboards/LeaderboardManager.h"

namespace {

std::string Fill(std::string format, const std::string& value) {
    for (size_t at; (at = format.find("{0}")) != std::string::npos;) format.replace(at, 3, value);
    return format;
}

}  // namespace

void EternalWaveRewardTierRow::Configure(const std::string& rank, int bondingStones, const std::string& icon) {
    if (engine::Label* r = rankLabel.get()) r->SetText(rank);
    engine::Image* image = iconImage.get();
    // The picture needs both an image and an icon name. For 25 stones the default formats give
    // "25" beside the picture, or the symbol's sprite tag followed by 25.
    const bool picture = image && !icon.empty();
    if (engine::Label* r = rewardLabel.get())
        r->SetText(Fill(picture ? rewardFormat : rewardSpriteFormat, std::to_string(bondingStones)));
    if (image) {
        image->spriteName = icon;
        image->SetEnabled(picture);
    }
}

void EternalWaveRewardTierRow::OnCloned(const engine::CloneMap& map) {
    // The clone's references are mapped to its own parts, so that Configure writes to the new row
    // and not to the template.
    rankLabel = map.Map(rankLabel);
    rewardLabel = map.Map(rewardLabel);
    iconImage = map.Map(iconImage);
}

void EternalWaveRewardTierPanel::ClearRows() {
    engine::GameObject* container = rowContainer.get();
    if (!container) return;
    const engine::GameObject* keep = rowTemplate ? rowTemplate->gameObject() : nullptr;
    engine::Transform& t = container->transform();
    // Backwards, because destroying a child at once shifts the indices after it.
    for (int i = t.childCount() - 1; i >= 0; --i) {
        engine::GameObject* child = t.GetChild(i)->gameObject();
        if (child != keep) engine::DestroyImmediate(child);
    }
}

void EternalWaveRewardTierPanel::Populate() {
    if (engine::Label* title = titleText.get()) title->SetText(titleLabel);
    ClearRows();
    LeaderboardManager* source = LeaderboardManager::Instance;
    engine::GameObject* container = rowContainer.get();
    EternalWaveRewardTierRow* templ = rowTemplate.get();
    if (!source || !source->IsAlive() || !container || !templ) return;
    for (const auto& tier : LeaderboardEternalRewards::GetEternalWaveRewardTiers(source->Tuning())) {
        EternalWaveRewardTierRow* row = engine::Instantiate(templ, &container->transform());
        row->Configure(tier.Label, tier.BondingStones, bondingStoneIcon);
        row->gameObject()->SetActive(true);
    }
}
