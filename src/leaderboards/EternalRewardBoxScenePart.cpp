// The event panel's reward box shows the last window's reward through the board client's
// reward view, as the rank screen's Eternal tab does: the box is the view's pending
// container, so it shows only while a reward waits and hides once it is claimed.
#include "app/boot/SceneParts.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "eternal/PrestigeManager.h"
#include "leaderboards/EternalWaveRewardPanelView.h"

namespace {

MyGame::ScenePart eternalRewardBox("TD", 218, "EternalWaveRewardBox", [](engine::Scene&) {
    PrestigeManager* m = PrestigeManager::Instance;
    if (!m || !m->IsAlive()) return;
    engine::GameObject* box = m->eternalWaveRewardPanel.get();
    engine::Transform* holder = box ? box->transform().parent() : nullptr;
    if (!holder || holder->gameObject()->GetComponent<EternalWaveRewardPanelView>()) return;
    auto* view = holder->gameObject()->AddComponent<EternalWaveRewardPanelView>();
    view->pendingContainer = box;
    view->placementText = m->eternalWaveRewardPlacementText;
    view->rewardAmountText = m->eternalWaveRewardAmountText;
    view->claimButton = m->eternalWaveRewardClaimButton;
    if (engine::Button* claim = view->claimButton.get())
        view->claimButtonLabel = claim->gameObject()->GetComponentInChildren<engine::Label>(true);
    view->placementFormat = "Placement #{0}/{1}";
    view->Refresh();
});

}  // namespace
