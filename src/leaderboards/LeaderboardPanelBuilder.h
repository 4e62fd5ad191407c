#pragma once
// Builds the board panel into the rank screen's "Board" and "Eternal" panels: lists, own
// rows, page buttons, labels, the row template and the pull-to-refresh; gives its holder.
namespace engine {
class GameObject;
}
class LeaderboardUI;

namespace leaderboardpanel {

// holderObject carries the holder (the rank panel); the two panels are the views' containers.
LeaderboardUI* Build(engine::GameObject* holderObject, engine::GameObject* standardPanel, engine::GameObject* eternalPanel);
// The row every list spawns (also for tests and benchmarks).
engine::GameObject* RowTemplate();
void RegisterSprites();

}  // namespace leaderboardpanel
