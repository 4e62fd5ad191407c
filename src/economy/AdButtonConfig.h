#pragma once
// One free reward button of the Shop: what a use grants, how many uses a period allows
// and how the period resets. RewardedAdsButton runs a list of them.
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {
class Button;
class GameObject;
class Label;
class PanelGroup;
}  // namespace engine

// Daily: from one 08:00 UTC boundary to the next; Weekly: Monday 08:00 UTC to the next;
// Minutes: minutesInterval minutes after the last use.
enum class ResetFrequency { Daily = 0, Weekly = 1, Minutes = 2 };
enum class RewardType { Bows = 0, Armor = 1, Spells = 2, Currency = 3, Pets = 4 };

struct AdButtonConfig {
    engine::Ref<engine::Button> adButton;
    std::string buttonKey;
    int dailyLimit = 0;
    ResetFrequency resetFrequency = ResetFrequency::Daily;
    RewardType rewardType = RewardType::Bows;
    engine::Ref<engine::Label> counterText;
    // When set, enabling works through the group (opacity, interactable, blocks input).
    engine::Ref<engine::PanelGroup> buttonCanvasGroup;
    float disabledAlpha = 0.5f;
    int bowAmount = 0, armorAmount = 0, spellAmount = 0, soulShardsAmount = 0, petAmount = 0;
    // The grant passes through the rewarded-action service.
    bool requiresAd = true;
    bool playSound = false;
    std::string soundEffect;  // clip name
    bool animateTextMash = false;
    engine::Ref<engine::Label> textMash;
    int minutesInterval = 30;
    std::vector<engine::Ref<engine::GameObject>> objectsToHideDuringCd;
    bool usePingSignal = false;
    engine::Ref<engine::GameObject> pingSignalGO;
};
