#pragma once
// The eternal wave's panel and HUD as its scene part sets them up: the dialog texts, the
// labels' words and colours, the scene objects the event moves, hides or shows, and the
// worlds its buttons appear at. PrestigeManager inherits them, so they keep their names.
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {
class Button;
class GameObject;
class Label;
}  // namespace engine

class ConfirmationPanel;
class TabManager;
class TooltipTrigger;

struct PrestigeManagerPanelParts {
    static constexpr const char* OfflineReason = "Internet connection required for Eternal Wave.";
    static constexpr const char* WaitingForTimeMessage = "Waiting for network time sync.";
    static constexpr const char* NotAvailableMessage = "Event is not available right now.";
    static constexpr const char* DialogTitle = "Eternal Wave";
    engine::Ref<ConfirmationPanel> confirmationPanel;
    float eternalWaveFailMessageDelay = 2.25f;
    float eternalWaveTimerUpdateInterval = 1.0f;
    engine::Ref<engine::GameObject> prestigePanel;
    engine::Ref<engine::GameObject> prestigeButtonContainer;
    engine::Ref<TooltipTrigger> prestigeButtonTooltip;
    engine::Ref<engine::Label> totalSoulsText, totalSoulsMirrorText, soulsDisplayText;
    engine::Ref<engine::Label> startEventButtonLabel;
    engine::Ref<engine::Button> startEventButton;
    std::string startEventLabelText = "Start\nEvent";
    std::string resumeEventLabelText = "Resume Event";
    std::string returnHomeLabelText = "Return Home";
    engine::Ref<engine::Label> eternalWaveTimerLabel, eternalWaveRunStatusLabel;
    std::string eternalWaveTimerReadyText = "1d 00h";
    std::string eternalWaveOfflineLabelText = "Online\nRequired";
    std::string eternalWaveTimerOfflineText = "Offline";
    engine::Color eternalWaveTimerActiveColor{0.45f, 1, 0.38f, 1};
    engine::Color eternalWaveTimerWaitingColor{1, 0.7f, 0.25f, 1};
    engine::Color eternalWaveTimerOfflineColor{0.65f, 0.65f, 0.65f, 1};
    engine::Ref<engine::GameObject> eternalWaveRewardPanel;
    engine::Ref<engine::Label> eternalWaveRewardPlacementText, eternalWaveRewardAmountText;
    engine::Ref<engine::Button> eternalWaveRewardClaimButton;
    bool hideEternalWaveRewardPanelWhenEmpty = true;
    std::string eternalWaveRewardPlacementFormat = "Placement #{0}/{1}";
    std::string eternalWaveRewardAmountFormat = "+{0} Bonding Stones";
    engine::Ref<engine::Button> rankedBannerButton, flaskButton;
    // Shown or hidden with the flask button (its gauge and side buttons); none: the button alone.
    engine::Ref<engine::GameObject> flaskButtonContainer;
    std::vector<engine::Ref<engine::GameObject>> hideDuringEternalWave, showDuringEternalWave;
    engine::Ref<engine::GameObject> archerTransform, archerScaleTransform, healthbarTransform;
    engine::Vector3 archerEternalLocalOffset{0.3f, 0, 0};
    bool moveArcherDuringEternalWave = true;
    engine::Vector3 archerEternalScaleMultiplier{1, 1, 1};
    bool scaleArcherDuringEternalWave = false;
    engine::Vector3 healthbarEternalLocalOffset{0, 0, 0};
    bool moveHealthbarDuringEternalWave = false;
    engine::Ref<TabManager> eternalWaveTabManager;
    static constexpr int PrestigeButtonVisibilityWorldNumber = 11;
    static constexpr int RankedBannerUnlockWorldNumber = 11;
    static constexpr int FlaskButtonFallbackUnlockWorldNumber = 11;
};
