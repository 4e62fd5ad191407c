// The event panel's reward box holds the board client's reward view, as the rank screen's
// Eternal tab does: the panel leaves a slot for it, filled here before the panel is built;
// the view then has a word for every state and the box keeps no labels of its own.
#include "app/boot/SceneParts.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "eternal/PrestigeManager.h"
#include "leaderboards/EternalWaveRewardPanelView.h"

namespace {

using engine::GameObject;

engine::Label* Line(engine::Transform* parent, const char* name, float size, engine::Vector2 at, engine::Vector2 box,
                    engine::TextAnchor align = engine::TextAnchor::MiddleCenter) {
    engine::Label* label = engine::UiFactory::CreateLabel(name, parent, "", size);
    auto* rect = label->gameObject()->GetComponent<engine::RectTransform>();
    rect->anchoredPosition = at;
    rect->sizeDelta = box;
    label->alignment = align;
    return label;
}

bool FillSlot(engine::Transform* slot) {
    if (!slot) return false;
    auto* view = slot->gameObject()->AddComponent<EternalWaveRewardPanelView>();
    view->placementFormat = "Placement #{0}/{1}";
    auto container = [&](const char* name) {
        engine::RectTransform* node = engine::UiFactory::CreateNode(name, slot);
        node->StretchToParent();
        return node->gameObject();
    };
    GameObject* pending = container("Pending");
    view->pendingContainer = pending;
    view->placementText = Line(&pending->transform(), "Placement", 24, {-170, 0}, {230, 80}, engine::TextAnchor::MiddleLeft);
    view->rewardAmountText = Line(&pending->transform(), "Amount", 24, {55, 0}, {210, 80}, engine::TextAnchor::MiddleRight);
    engine::Button* claim = engine::UiFactory::CreateButton("Claim", &pending->transform(), "Claim");
    auto* claimRect = claim->gameObject()->GetComponent<engine::RectTransform>();
    claimRect->anchoredPosition = {230, 0};
    claimRect->sizeDelta = {120, 70};
    if (auto* face = claim->gameObject()->GetComponent<engine::Image>()) face->color = engine::Color{0.2f, 0.62f, 0.3f, 1};
    view->claimButton = claim;
    view->claimButtonLabel = claim->gameObject()->GetComponentInChildren<engine::Label>(true);
    if (engine::Label* word = view->claimButtonLabel.get()) {
        word->fontSize = 28;
        word->bold = true;
        word->color = engine::Color::White();
    }
    GameObject* claimed = container("Claimed");
    view->claimedContainer = claimed;
    view->claimedHeadlineText = Line(&claimed->transform(), "Headline", 28, {}, {560, 80});
    GameObject* none = container("NoReward");
    view->noRewardContainer = none;
    view->noRewardText = Line(&none->transform(), "Message", 24, {}, {560, 80});
    GameObject* offline = container("Resolving");
    view->offlineContainer = offline;
    view->offlineText = Line(&offline->transform(), "Message", 24, {}, {560, 80});
    return true;
}

// Before the event panel (217) asks for it.
MyGame::ScenePart eternalRewardSlot("TD", 216, "EternalWaveRewardSlot",
                                    [](engine::Scene&) { PrestigeManager::fillEternalWaveRewardSlot = FillSlot; });

}  // namespace
