#pragma once
// The rank screen's three-way switch: daily rewards, the standard board and
// the eternal-wave board. Each entry is a toggle or a button (all optional);
// enabling the screen always shows the daily rewards and the standard board.
// The two boards may share one panel: its tabs then only switch the view.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"

namespace engine {
class Button;
class GameObject;
class Toggle;
}  // namespace engine

class PanelSwitcher : public engine::Behaviour<PanelSwitcher> {
public:
    engine::Ref<engine::Toggle> dailyToggle, leaderboardToggle, extraToggle;
    engine::Ref<engine::Button> dailyButton, leaderboardButton, extraButton;
    engine::Ref<engine::GameObject> dailyRewardPanel, leaderboardPanel, extraPanel;
    engine::Color activeColor = engine::Color::FromBytes(191, 161, 91, 255);
    engine::Color inactiveColor = engine::Color::FromBytes(111, 96, 62, 255);

    void ActivateDaily() { Activate(0); }
    void ActivateLeaderboard() { Activate(1); }
    void ActivateExtra() { Activate(2); }
    void ForceDailyState() { ActivateDaily(); }
    void TriggerDailyOnRankToggle() { ActivateDaily(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Bind();
    void Activate(int entry);
    void Recolour();

    engine::SubscriptionSet bindings_;
    engine::Subscription viewChanged_;
    // What is bound already, so a second Bind adds only late entries.
    engine::Ref<engine::Toggle> boundToggles_[3];
    engine::Ref<engine::Button> boundButtons_[3];
};
