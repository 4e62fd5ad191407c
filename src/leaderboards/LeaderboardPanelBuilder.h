#pragma once
// Builds the board panel into the rank screen's board page: the view switch, both views with
// their lists, own rows, page buttons and labels, the row template and the pull-to-refresh;
// gives its holder.
namespace engine {
class GameObject;
}
class LeaderboardUI;

namespace leaderboardpanel {

// holderObject carries the holder (the rank panel); boardPanel receives both views.
LeaderboardUI* Build(engine::GameObject* holderObject, engine::GameObject* boardPanel);
// The row every list spawns (also for tests and benchmarks).
engine::GameObject* RowTemplate();
void RegisterSprites();

}  // namespace leaderboardpanel
