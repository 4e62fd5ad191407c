// Earnings for time away in the game scene: the manager (kept across loads; each scene's copy
// hands it this panel) and the claim panel with its x1 and x1.5 buttons and the drawn items.
#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "rewards/RewardPanelUi.h"
#include "rewards/offline/OfflineEarningsManager.h"
#include "engine/ui/ContentSizeFitter.h"
#include "flask/ArtifactOfferPanelController.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollView.h"
#include "progression/SkillTreeManager.h"

namespace {

using engine::Color;
using engine::GameObject;
using rewardui::Place;
using rewardui::Press;
using rewardui::Text;

// A card for one drawn item: its name and "NEW" or the count. Bow and armour cards are drawn
// at the manager's equipment scale, so their template is built that much larger.
// A card for one drawn item: its name and "NEW" or the count. The grid sizes the holder; the
// manager draws a bow or armour "Card" at its equipment scale, so that one is built larger.
GameObject* ItemCardTemplate(const char* name, float scale) {
    auto* t = GameObject::CreateTemplate(name);
    Place(t, {}, {190, 150});
    auto* card = GameObject::Create("Card", &t->transform());
    Place(card, {}, {190 * scale, 150 * scale});
    auto* back = card->AddComponent<engine::Image>();
    back->color = rewardui::kLine;
    back->raycastTarget = false;
    auto* label = Text(&card->transform(), "Name", "", 26 * scale, {0, -16 * scale}, {180 * scale, 100 * scale});
    label->color = Color{0.9f, 0.85f, 1.0f, 1};
    label->wordWrap = true;
    auto* badge = Text(&card->transform(), "Badge", "", 30 * scale, {0, 50 * scale}, {180 * scale, 40 * scale});
    badge->bold = true;
    badge->color = Color{1.0f, 0.85f, 0.3f, 1};
    return t;
}

MyGame::ScenePart offline("TD", 209, "OfflineEarnings", [](engine::Scene&) {
    MyGame::DataFile data("offline.json");
    engine::Transform* layer = rewardui::Layer();

    // The claim waits for the player: a shaded layer of its own takes every tap beside the
    // panel, so the HUD's buttons under its edge neither show through nor take a tap.
    PanelLayer* shade = PanelLayer::Create("OfflineEarningsPanel", layer);
    GameObject* panel = shade->gameObject();
    auto* panelImage = engine::UiFactory::CreateImage("OfflineEarningsBox", &panel->transform(), rewardui::kPanel);
    Place(panelImage->gameObject(), {0, 0}, {940, 1180});
    engine::Transform* p = &panelImage->transform();
    Text(p, "Title", "While you were away", 56, {0, 530}, {880, 80})->bold = true;
    Text(p, "AwayCaption", "Time away", 36, {-200, 430}, {400, 60});
    auto* idle = Text(p, "IdleTime", "", 48, {200, 430}, {400, 70});
    idle->bold = true;
    auto* coin = engine::UiFactory::CreateImage("GoldIcon", p);
    coin->spriteName = "goldcoin_0";
    coin->raycastTarget = false;
    Place(coin->gameObject(), {-160, 320}, {70, 70});
    auto* gold = Text(p, "Gold", "", 56, {60, 320}, {360, 80}, engine::TextAnchor::MiddleLeft);
    gold->bold = true;
    gold->color = Color{1.0f, 0.86f, 0.3f, 1};
    auto* soulIcon = engine::UiFactory::CreateImage("SoulIcon", p, Color{0.55f, 0.9f, 1.0f, 1});
    soulIcon->spriteName = "essence_token";
    soulIcon->raycastTarget = false;
    Place(soulIcon->gameObject(), {-160, 230}, {60, 60});
    auto* souls = Text(p, "Souls", "", 48, {60, 230}, {360, 70}, engine::TextAnchor::MiddleLeft);
    souls->color = Color{0.55f, 0.9f, 1.0f, 1};

    // The list shows three whole rows of draws (3 x 150 and two gaps of 12); more scroll.
    auto* items = GameObject::Create("Items", p);
    Place(items, {0, -110}, {880, 560});
    Text(&items->transform(), "Caption", "Free draws", 36, {0, 260}, {600, 50});
    auto* scroll = engine::UiFactory::CreateScrollView("ItemScroll", &items->transform());
    Place(scroll->gameObject(), {0, -12}, {860, 476});
    scroll->horizontal = false;
    GameObject* list = scroll->content()->gameObject();
    auto* grid = list->AddComponent<engine::GridLayoutGroup>();
    grid->cellSize = {190, 150};
    grid->spacing = {20, 12};
    grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 4;
    list->AddComponent<engine::ContentSizeFitter>()->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;

    engine::Button* claim = Press(p, "ClaimButton", "Claim", {-220, -480}, {360, 140}, rewardui::kButton, 44);
    engine::Button* bonus = Press(p, "ClaimBonusButton", "", {220, -480}, {360, 140}, rewardui::kClaim, 40);

    auto* go = GameObject::Create("OfflineEarningsManager");
    go->SetActive(false);
    auto* m = go->AddComponent<OfflineEarningsManager>();
    using Table = MyGame::TuningTable<OfflineEarningsManager>;
    static const Table table{
        Table::Field("maxOfflineHours", &OfflineEarningsManager::maxOfflineHours, 6.0f, 24.0f),
        Table::Field("offlineSoulChargeEfficiency", &OfflineEarningsManager::offlineSoulChargeEfficiency, 0.0f, 100.0f),
        Table::Field("offlineRewardRampMinutes", &OfflineEarningsManager::offlineRewardRampMinutes, 0.0f, 1440.0f),
        Table::Field("offlineRewardRampStartMultiplier", &OfflineEarningsManager::offlineRewardRampStartMultiplier, 0.0f, 1.0f),
        Table::Field("initialSecureWaitTimeoutSec", &OfflineEarningsManager::initialSecureWaitTimeoutSec, 0.5f, 120.0f),
        Table::Field("postCheckRetryWindowSec", &OfflineEarningsManager::postCheckRetryWindowSec, 0.0f, 600.0f),
        Table::Field("offlineEquipmentButtonScale", &OfflineEarningsManager::offlineEquipmentButtonScale, 0.1f, 2.0f),
    };
    MyGame::ApplyTuning(data, table, *m);
    m->offlineEarningsPanel = panel;
    m->idleTimeText = idle;
    m->goldEarnedText = gold;
    m->soulsEarnedText = souls;
    m->claimGoldButton = claim;
    m->claimBonusGoldButton = bonus;
    m->claimBonusGoldButtonText = bonus->gameObject()->GetComponentInChildren<engine::Label>();
    // Its label from the first frame the panel shows, not only once the manager's update runs.
    if (engine::Label* label = m->claimBonusGoldButtonText.get()) label->SetText(OfflineEarningsManager::BuildBonusClaimButtonText());
    m->offlineItemContentPanel = items;
    m->offlineItemListContent = list;
    const float scale = m->offlineEquipmentButtonScale > 0 ? m->offlineEquipmentButtonScale : 0.5f;
    m->itemCardPrefab = ItemCardTemplate("OfflineSpellCard", 1);
    m->equipmentCardPrefab = ItemCardTemplate("OfflineEquipmentCard", 1 / scale);
    panel->SetActive(false);
    go->SetActive(true);
    ArtifactOfferPanelController::offlinePanelOpen = [] {
        const OfflineEarningsManager* offline = OfflineEarningsManager::Instance;
        return offline && offline->offlineEarningsPanel && offline->offlineEarningsPanel->activeInHierarchy();
    };

    // The skill tree's offline-time effects raise and reset the cap.
    SkillTreeManager::Hooks.resetMaxOfflineTime = [] {
        if (OfflineEarningsManager* live = OfflineEarningsManager::Instance) live->ResetMaxOfflineTime();
    };
    SkillTreeManager::Hooks.increaseMaxOfflineTime = [](float hours) {
        if (OfflineEarningsManager* live = OfflineEarningsManager::Instance) live->IncreaseMaxOfflineTime(hours);
    };
});

}  // namespace
