// Ranks in the game scene: the manager with its targets from data/ranks.json, the rank
// button in the HUD's right column, and the rank screen (daily strip, the board panel).
#include <string>

#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "rewards/RewardPanelUi.h"
#include "rewards/ranks/RankManager.h"
#include "rewards/ranks/RankUIManager.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/ui/LayoutGroup.h"
#include "leaderboards/LeaderboardManager.h"
#include "leaderboards/LeaderboardBuildViewer.h"
#include "leaderboards/LeaderboardPanelBuilder.h"
#include "leaderboards/LeaderboardUI.h"
#include "leaderboards/PanelSwitcher.h"

namespace {

using engine::Color;
using engine::GameObject;
using rewardui::Place;
using rewardui::Press;
using rewardui::Text;

// The order is a rule: the list is copied into RankUIManager::rankSprites, which is indexed by
// tier number, so tier 2 must find RankEmblem_Gold at place 2. The same strings serve as sprite
// names when they are registered, so both uses stay in step by sharing this one array.
const char* kEmblems[] = {"RankEmblem_Bronze", "RankEmblem_Silver", "RankEmblem_Gold",
                          "RankEmblem_Platinum", "RankEmblem_Emerald", "RankEmblem_Diamond"};

void RegisterEmblems() {
    // One shield per tier, tinted by the panel with the tier's colour.
    for (const char* name : kEmblems)
        engine::SpriteRegistry::RegisterGenerated(
            name, engine::ShapeSpec::Polygon(Color::White(), {{0.5f, 0.02f}, {0.95f, 0.2f}, {0.85f, 0.7f}, {0.5f, 0.98f},
                                                              {0.15f, 0.7f}, {0.05f, 0.2f}})
                      .Outlined(Color::FromBytes(40, 40, 50), 4));
}

// Pairs each key of the data file with a manager field and its numeric range. The two stage
// thresholds are fractions, hence 0 to 1, while the rewards are whole amounts.
const MyGame::TuningTable<RankManager>& RanksTable() {
    using Table = MyGame::TuningTable<RankManager>;
    // Built once, on the first call, so it doesn't depend on the order in which globals are set
    // up, and the returned reference stays valid for the rest of the program.
    static const Table table{
        Table::Field("baseMilestoneReward", &RankManager::baseMilestoneReward, 0, 1000000),
        Table::Field("stageIThreshold", &RankManager::stageIThreshold, 0.0f, 1.0f),
        Table::Field("stageIIThreshold", &RankManager::stageIIThreshold, 0.0f, 1.0f),
        Table::List("baseDailyRewards", &RankManager::baseDailyRewards, 0, 1000000),
    };
    return table;
}

// Each of "targets": a tier (0 Bronze .. 5 Diamond) and a stage (1 .. 3).
const MyGame::TuningTable<RankManager::RankTarget>& RankTargetTable() {
    using Target = RankManager::RankTarget;
    using Table = MyGame::TuningTable<Target>;
    // Both fields are enums, so custom readers fetch a whole number and cast it.
    static const Table table{
        Table::Custom("tier",
                      [](const MyGame::DataFile& d, const std::string& p, Target& t) {
                          // The cast relies on the number lying between 0 and 5, the first and
                          // last tier.
                          t.tier = static_cast<RankManager::RankTier>(d.Get(p, 0, 0, 5));
                      }),
        Table::Custom("stage",
                      [](const MyGame::DataFile& d, const std::string& p, Target& t) {
                          // Stages count from 1 where tiers count from 0, so a 0 here would name
                          // no stage.
                          t.stage = static_cast<RankManager::RankStage>(d.Get(p, 1, 1, 3));
                      }),
    };
    return table;
}

const MyGame::TuningTable<RankUIManager>& RankScreenTable() {
    using Table = MyGame::TuningTable<RankUIManager>;
    static const Table table{Table::Field("enableMilestoneSection", &RankUIManager::enableMilestoneSection, true)};
    return table;
}

// Sets the plain values first, then gathers the targets in a list of their own, so the manager's
// list is either kept whole or replaced whole, never mixed.
void ConfigureRanks(RankManager& ranks, const MyGame::DataFile& data) {
    MyGame::ApplyTuning(data, RanksTable(), ranks);
    std::vector<RankManager::RankTarget> targets;
    // emplace_back returns the new default target and ApplyTuning fills it in place. The reference
    // is finished with before the next record can make the vector move its storage.
    for (const MyGame::DataFile& t : data.Records("targets"))
        MyGame::ApplyTuning(t, RankTargetTable(), targets.emplace_back());
    // When this says no, the manager keeps the targets it already has.
    if (data.ReplacesDefault("targets", targets.size())) ranks.rankTargets = std::move(targets);
}

// A day of the strip: day, amount with the shard icon, and the "Claimed" mark.
GameObject* EntryTemplate() {
    // The pointers stored on the entry below lead to this template's own children.
    // DailyRewardEntryUI::OnCloned swaps them for the clone's children, so a new child pointer
    // must be added there too.
    auto* t = GameObject::CreateTemplate("DailyRewardEntry");
    // The same size as a cell of the grid that holds the strip.
    Place(t, {}, {200, 220});
    auto* back = t->AddComponent<engine::Image>();
    back->color = rewardui::kLine;
    auto* button = t->AddComponent<engine::Button>();
    button->SetTargetGraphic(back);
    auto* entry = t->AddComponent<DailyRewardEntryUI>();
    entry->rewardButton = button;
    entry->dayLabel = Text(&t->transform(), "Day", "", 32, {0, 78}, {190, 50});
    auto* icon = engine::UiFactory::CreateImage("Icon", &t->transform());
    icon->spriteName = "SoulShardCurrency";
    // Keeps the icon from catching the press meant for the button behind it.
    icon->raycastTarget = false;
    Place(icon->gameObject(), {0, 10}, {70, 70});
    entry->rewardIcon = icon;
    entry->rewardLabel = Text(&t->transform(), "Reward", "", 38, {0, -60}, {190, 56});
    entry->rewardLabel->bold = true;
    // Overlaps the icon: this label is centred at -10 and the icon covers -25 to 45. They are
    // therefore shown in turn, with UpdateDailyRewardPanel hiding the icon and the amount on
    // claimed days.
    entry->claimedLabel = Text(&t->transform(), "Claimed", "", 30, {0, -10}, {190, 56});
    entry->claimedLabel->color = Color{0.6f, 0.9f, 0.6f, 1};
    return t;
}

// The pop that RankUIManager::PlayRewardAnimation clones on a claim. It looks for a label among
// the children for the text and fades the group on the root, so both belong to the template.
GameObject* RisingLabelTemplate() {
    auto* t = GameObject::CreateTemplate("RankRewardPop");
    Place(t, {}, {300, 80});
    // The pop appears over the button just pressed and must not swallow further presses there.
    t->AddComponent<engine::PanelGroup>()->blocksRaycasts = false;
    auto* label = Text(&t->transform(), "Text", "", 52, {}, {300, 80});
    label->bold = true;
    label->color = Color{0.85f, 0.7f, 1.0f, 1};
    return t;
}

MyGame::ScenePart rankManager("TD", 27, "RankManager", [](engine::Scene&) {
    MyGame::DataFile data("ranks.json");
    auto* go = GameObject::Create("RankManager");
    // Stays inactive until ConfigureRanks has filled the component, so the manager first wakes
    // with the file's values in place.
    go->SetActive(false);
    ConfigureRanks(*go->AddComponent<RankManager>(), data);
    go->SetActive(true);
});

// After the HUD places (12) and the economy's HUD (205).
MyGame::ScenePart rankScreen("TD", 207, "RankScreen", [](engine::Scene&) {
    MyGame::DataFile data("ranks.json");
    // Registered first, so the names are known by the time an image is given one.
    RegisterEmblems();
    engine::Transform* layer = rewardui::Layer();

    engine::Image* buttonImage = nullptr;
    // Passes buttonImage by reference to be filled in, and everything below hangs on it. The
    // caption starts empty because UpdateButtonUI writes the rank's name later.
    engine::Button* open = rewardui::HudButton("HudPlace_Ranks", "RankButton", "", {480, 400}, buttonImage);
    auto* emblem = engine::UiFactory::CreateImage("Emblem", &buttonImage->transform());
    emblem->raycastTarget = false;
    Place(emblem->gameObject(), {0, 12}, {44, 50});
    // Finds the caption by its child name and uses it unchecked, so HudButton must keep a "Label"
    // child with a Label on it.
    auto* caption = buttonImage->transform().FindDeep("Label")->gameObject()->GetComponent<engine::Label>();
    auto* captionRect = caption->rectTransform();
    captionRect->anchorMin = {0, 0};
    // Anchored along the whole bottom edge: with a width delta of 0 the caption is exactly as wide
    // as the button, 24 high and raised by 2.
    captionRect->anchorMax = {1, 0};
    captionRect->pivot = {0.5f, 0};
    captionRect->sizeDelta = {0, 24};
    captionRect->anchoredPosition = {0, 2};
    // A long league ("Diamond II") shrinks to the button's width: the button sits at the
    // screen's edge, so an overflowing caption would run off it.
    caption->fontSize = 16;
    caption->autoSize = true;
    caption->fontSizeMin = 10;
    caption->fontSizeMax = 16;
    // The strip is 24 high, so the name has to stay on one line and shrink instead of breaking.
    caption->wordWrap = false;
    // Moves the caption behind the emblem in child order, so it's drawn over it. The ping is added
    // afterwards and so comes on top of both.
    caption->transform().SetAsLastSibling();
    GameObject* menuPing = rewardui::Ping(&buttonImage->transform());

    PanelLayer* shade = PanelLayer::Create("RankPanelLayer", layer);
    auto* panelImage = engine::UiFactory::CreateImage("RankPanel", &shade->transform(), rewardui::kPanel);
    GameObject* panel = panelImage->gameObject();
    Place(panel, {0, -40}, {960, 1320});
    auto* group = panel->AddComponent<engine::PanelGroup>();
    engine::Transform* p = &panel->transform();
    Text(p, "Title", "Ranks", 60, {0, 600}, {600, 80})->bold = true;
    engine::Button* close = Press(p, "CloseButton", "X", {420, 600}, {90, 90});

    // The three-way switch: the daily strip, then the board panel for both boards: its tabs
    // only choose the view, so they work offline too, where the panel's own switch does not.
    auto* daily = GameObject::Create("DailyRewardPanel", p);
    Place(daily, {0, -60}, {940, 1060});
    auto* board = GameObject::Create("LeaderboardPanel", p);
    Place(board, {0, -60}, {940, 1060});
    // The client (kept across loads) binds to it at every load.
    LeaderboardUI* boards = leaderboardpanel::Build(panel, board);
    // Without a living client the board panel is still built, only not bound.
    if (LeaderboardManager* client = LeaderboardManager::Instance; client && client->IsAlive()) {
        // Looks the manager up on every call and captures nothing, because the client outlives
        // this scene and a stored pointer would still mean the old scene's manager. With no
        // manager it returns false.
        client->SetTierForRank([](int rank, RankTier& tier) {
            RankManager* ranks = RankManager::Instance;
            return ranks && ranks->IsAlive() && ranks->TryGetLeaderboardTierForRank(rank, tier);
        });
        client->BindPanel(boards);
        // A row's build opens over this screen, drawn after it.
        client->buildViewer()->rankPanel = panel;
    }
    // Closed until the player opens it: the switch wakes then, and only opening the screen
    // puts the board back on its standard view; a scene load keeps the view it had.
    shade->gameObject()->SetActive(false);
    auto* switcher = panel->AddComponent<PanelSwitcher>();
    switcher->dailyButton = Press(p, "DailyTab", "Daily", {-300, 500}, {280, 80}, rewardui::kButton, 34);
    switcher->leaderboardButton = Press(p, "BoardTab", "Board", {0, 500}, {280, 80}, rewardui::kButton, 34);
    switcher->extraButton = Press(p, "EternalTab", "Eternal", {300, 500}, {280, 80}, rewardui::kButton, 34);
    switcher->dailyRewardPanel = daily;
    switcher->leaderboardPanel = board;
    switcher->extraPanel = board;

    engine::Transform* d = &daily->transform();
    // Parented to the layer, not to the screen it controls: it has to stay active while the screen
    // is closed, since its Update refreshes the HUD button.
    auto* ui = GameObject::Create("RankUIManager", layer);
    // Inactive until all pointers and the tuning are set, because Start binds just the buttons it
    // finds at that moment.
    ui->SetActive(false);
    auto* rank = ui->AddComponent<RankUIManager>();
    // The object switched on and off is the whole shade layer, while the group used for fading and
    // input sits on the inner panel.
    rank->rankPanel = shade->gameObject();
    rank->rankPanelCanvasGroup = group;
    rank->openButton = open;
    rank->closeButton = close;
    rank->buttonText = caption;
    rank->rankImage = emblem;
    rank->pingSignalMenu = menuPing;
    rank->rankSprites.assign(std::begin(kEmblems), std::end(kEmblems));
    MyGame::ApplyTuning(data, RankScreenTable(), *rank);

    auto* current = engine::UiFactory::CreateImage("CurrentRankEmblem", d);
    current->raycastTarget = false;
    Place(current->gameObject(), {-300, 430}, {90, 100});
    rank->currentRankImage = current;
    rank->currentRankText = Text(d, "CurrentRank", "", 56, {60, 430}, {600, 90}, engine::TextAnchor::MiddleLeft);
    rank->currentRankText->bold = true;

    // One rank target at a time.
    auto* targetBack = engine::UiFactory::CreateImage("TargetSection", d, rewardui::kLine);
    targetBack->raycastTarget = false;
    Place(targetBack->gameObject(), {0, 260}, {900, 200});
    rank->leftLegendButton = Press(d, "PrevTarget", "<", {-390, 260}, {90, 150});
    rank->rightLegendButton = Press(d, "NextTarget", ">", {390, 260}, {90, 150});
    rank->targetText = Text(d, "TargetText", "", 40, {-70, 300}, {540, 70});
    rank->rewardText = Text(d, "TargetReward", "", 40, {-70, 225}, {400, 60});
    auto* targetIcon = engine::UiFactory::CreateImage("TargetRewardIcon", d);
    targetIcon->spriteName = "SoulShardCurrency";
    targetIcon->raycastTarget = false;
    Place(targetIcon->gameObject(), {60, 225}, {50, 50});
    // Covers x from 140 to 330, which leaves 15 before the right arrow's edge at 345.
    rank->claimButton = Press(d, "ClaimTarget", "Claim", {235, 260}, {190, 110}, rewardui::kClaim);
    rank->pingSignalReward = rewardui::Ping(&rank->claimButton->transform());

    // The strip of one tier.
    rank->leftDailyTierButton = Press(d, "PrevTier", "<", {-390, 70}, {90, 110});
    rank->rightDailyTierButton = Press(d, "NextTier", ">", {390, 70}, {90, 110});
    // High enough for two lines, as the player's own tier gets a second line in its heading.
    rank->dailyTierText = Text(d, "DailyTier", "", 50, {0, 70}, {640, 120});
    rank->dailyTierText->bold = true;
    auto* strip = GameObject::Create("DailyRewards", d);
    // Fits the grid exactly: four columns are 4 * 200 + 3 * 20 = 860 wide and two rows are 2 * 220
    // + 20 = 460 high. Seven days fill four and three cells; more than eight would need a third
    // row.
    Place(strip, {0, -250}, {860, 460});
    auto* grid = strip->AddComponent<engine::GridLayoutGroup>();
    grid->cellSize = {200, 220};
    grid->spacing = {20, 20};
    grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 4;
    rank->dailyRewardsContainer = strip;
    rank->dailyRewardEntryPrefab = EntryTemplate();
    // One week of entries made ahead; a longer cycle adds more when the strip is drawn.
    rank->dailyEntryPrefabPrewarmCount = 7;
    rank->dailyRewardAnimationPrefab = RisingLabelTemplate();
    ui->SetActive(true);
});

}  // namespace
