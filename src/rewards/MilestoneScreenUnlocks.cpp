/*
 * Keeps six one-way flags in the global store and mirrors them in opened_: Load fills the mirror,
 * and a flag then goes from false to true once, writing 1 under its key.
 */
#include "rewards/MilestoneScreenUnlocks.h"

#include <fmt/format.h>

#include "app/save/PPAdapter.h"
#include "economy/EconomySaveKeys.h"

using MyGame::PPAdapter;

namespace {
// Indexed by the Opened value, so the order here must follow the enum; swapping two entries would
// read and write another flag's key.
constexpr std::string_view kSuffixes[] = {"SkillMasteryUnlockedByBossEssence",  "SpellPanelUnlockedBySpellSpawn",
                                          "ArmoryPanelUnlockedByBowSpawn",      "ArmoryPanelUnlockedByArmorSpawn",
                                          "SoulArmoryPanelUnlockedBySoulRelease", "SoulArmoryPanelUnlockedBySoulEquip"};

std::string Key(MilestoneScreenUnlocks::Opened which) {
    return fmt::format("{}{}", EconomySaveKeys::MilestonePrefix, MilestoneScreenUnlocks::KeySuffix(which));
}
}  // namespace

std::string_view MilestoneScreenUnlocks::KeySuffix(Opened which) { return kSuffixes[static_cast<size_t>(which)]; }

void MilestoneScreenUnlocks::Load() {
    for (size_t i = 0; i < opened_.size(); ++i) opened_[i] = PPAdapter::GetInt(Key(static_cast<Opened>(i)), 0) == 1;
}

bool MilestoneScreenUnlocks::Open(Opened which) {
    bool& flag = opened_[static_cast<size_t>(which)];
    if (flag) return false;
    flag = true;
    PPAdapter::SetInt(Key(which), 1);
    PPAdapter::Save();
    return true;
}

bool MilestoneScreenUnlocks::FillIf(Opened which, bool happened) {
    bool& flag = opened_[static_cast<size_t>(which)];
    // A flag already set returns before the write, so repeated calls leave the store alone.
    if (flag || !happened) return false;
    flag = true;
    PPAdapter::SetInt(Key(which), 1);
    return true;
}
