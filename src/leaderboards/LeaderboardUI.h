#pragma once
// The board panel's references, set by the scene that builds it; it has no behaviour. Any
// reference may be missing: the manager then leaves that feature out.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "leaderboards/LeaderboardTuning.h"

namespace engine {
class Button;
class Dropdown;
class GameObject;
class InputField;
class Image;
class Label;
class RectTransform;
class ScrollView;
class Toggle;
}  // namespace engine
class LeaderboardRowUI;
class LeaderboardPullToRefresh;

class LeaderboardUI : public engine::Behaviour<LeaderboardUI> {
public:
    engine::Ref<engine::InputField> nameInputField;
    engine::Ref<engine::Button> nameChangeButton;
    engine::Ref<engine::ScrollView> scrollView;
    engine::Ref<engine::RectTransform> ownRankContainer;
    engine::Ref<engine::Label> refreshTextButton;
    engine::Ref<engine::Label> speedrunRefreshTextButton;
    engine::Ref<engine::Label> serverLabel;
    engine::Ref<engine::Button> previousPageButton, nextPageButton, firstPageButton, lastPageButton, findPlayerButton;
    engine::Ref<engine::Label> pageRangeLabel;
    std::vector<engine::Ref<engine::Image>> leagueTierImages;
    engine::Ref<engine::GameObject> standardContainer;
    engine::Ref<engine::GameObject> speedrunContainer;
    engine::Ref<engine::ScrollView> speedrunScrollView;
    engine::Ref<engine::RectTransform> speedrunOwnRankContainer;
    engine::Ref<engine::Label> speedrunBracketLabel;
    engine::Ref<engine::Label> speedrunTimerText;
    // The speedrun bracket choice; hidden in the eternal view.
    engine::Ref<engine::Dropdown> speedrunBracketDropdown;
    // Beside the choice in the standard view: the chosen bracket's header with the player's
    // best on its board, and the run's clock (the eternal view's own two are not shown there).
    engine::Ref<engine::Label> standardSpeedrunHeader, standardSpeedrunTimer;
    std::vector<SpeedrunLeaderboardDefinition> speedrunLeaderboards;
    // The view switch in the panel's header: on exactly in their own view.
    engine::Ref<engine::Toggle> standardViewToggle, speedrunViewToggle;
    // The row every list spawns.
    engine::Ref<engine::GameObject> rowPrefab;
};
