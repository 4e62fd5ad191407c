// The eternal run's modifier in the "TD" scene: the "Choose your Path" overlay with its card
// template, the modifier badge under the HUD's gold counter, and the event's intro panel
// (built, shown by nobody yet).
#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Toggle.h"
#include "eternal/EternalPathSelectionController.h"
#include "eternal/EternalWaveModifierView.h"
#include "eternal/EternalWavePanel.h"
#include "rewards/RewardPanelUi.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::UiFactory;
using rewardui::Place;
using rewardui::Text;

constexpr Color kCard{0.13f, 0.11f, 0.22f, 0.98f};
constexpr Color kReroll{0.3f, 0.26f, 0.5f, 1};

// One offer card, kept inactive: the card's own button under its texts, the icon, the title,
// the description and the reroll button with its count.
GameObject* BuildCardTemplate(engine::Transform* parent) {
    auto* root = UiFactory::CreateNode("EternalPathCard", parent);
    root->sizeDelta = {440, 560};
    // The node name matters: TryBindPrefabCard looks for a button on an object called "card",
    // compared in lower case as a whole word, and only without one falls back to the first button
    // that isn't the reroll.
    auto* back = UiFactory::CreateImage("card", &root->transform(), kCard);
    back->spriteName = "UISprite";
    back->rectTransform()->StretchToParent();
    auto* button = back->gameObject()->AddComponent<engine::Button>();
    button->SetTargetGraphic(back);
    auto* icon = UiFactory::CreateImage("icon", &root->transform(), Color::White());
    // The icon lies over the card's button, so it must not catch the tap meant for the button.
    icon->raycastTarget = false;
    Place(icon->gameObject(), {0, 140}, {190, 190});
    auto* title = Text(&root->transform(), "Title", "", 40, {0, 0}, {400, 60});
    title->bold = true;
    Text(&root->transform(), "Description", "", 28, {0, -120}, {400, 150});
    auto* reroll = rewardui::Press(&root->transform(), "RerollButton", "", {150, -235}, {120, 70}, kReroll, 26);
    // The button's built-in label is switched off because the word and the number are drawn by two
    // separate labels below.
    if (auto* caption = reroll->GetComponentInChildren<engine::Label>(true)) caption->gameObject()->SetActive(false);
    // "Caption" contains none of the words by which the controller sorts labels, so this text
    // isn't mistaken for the title or description. "RerollCount" below does match, and receives
    // the number.
    Text(&reroll->transform(), "Caption", "Reroll", 22, {-14, 0}, {90, 60})->bold = true;
    auto* count = Text(&reroll->transform(), "RerollCount", "1", 24, {44, 0}, {30, 60});
    count->bold = true;
    count->color = Color{1, 0.85f, 0.3f, 1};
    // CreateCardView switches on each copy it makes; the template itself stays off.
    root->gameObject()->SetActive(false);
    return root->gameObject();
}

void BuildOverlay() {
    engine::Transform* layer = rewardui::Layer();
    auto* host = UiFactory::CreateNode("EternalPathSelection", layer);
    host->StretchToParent();
    // The template hangs beside the overlay and not inside it. AutoBindIfMissing searches the
    // overlay's subtree for the header labels, so the card's own "Title" stays out of that search.
    GameObject* template_ = BuildCardTemplate(&host->transform());

    auto* overlay = UiFactory::CreateImage("EternalPathOverlay", &host->transform(), Color{0.02f, 0.01f, 0.05f, 0.88f});
    overlay->rectTransform()->StretchToParent();
    overlay->gameObject()->AddComponent<engine::PanelGroup>();
    engine::Transform* o = &overlay->transform();
    auto* title = Text(o, "Title", EternalPathSelectionController::HeaderTitle, 72, {0, 700}, {1000, 110});
    title->bold = true;
    title->color = Color{1, 0.86f, 0.45f, 1};
    Text(o, "Subtitle", "", 34, {0, 620}, {1000, 60});
    // The row has to come before the slots. In lower case "cardspawntopslot" also contains
    // "cards", and AutoBindIfMissing keeps the first such node it meets as the row.
    auto* row = UiFactory::CreateNode("CardsRow", o);
    row->sizeDelta = {1000, 600};
    auto* layout = row->gameObject()->AddComponent<engine::HorizontalLayoutGroup>();
    layout->spacing = 20;
    layout->childAlignment = engine::TextAnchor::MiddleCenter;
    // The controller finds these nodes by their exact names, ignoring case. The lower two stand
    // 500 apart and are 440 wide, which leaves a gap of 60 between them.
    const struct {
        const char* name;
        engine::Vector2 at;
    } slots[] = {{"CardSpawnTopSlot", {0, 230}}, {"CardSpawnBottomLeftSlot", {-250, -310}},
                 {"CardSpawnBottomRightSlot", {250, -310}}};
    for (const auto& s : slots) Place(UiFactory::CreateNode(s.name, o)->gameObject(), s.at, {440, 560});

    // The controller wakes with its parts in place; it hides the overlay at once.
    host->gameObject()->SetActive(false);
    auto* controller = host->gameObject()->AddComponent<EternalPathSelectionController>();
    // Set before the host is switched on, because Awake runs EnsureConfigured, which logs an error
    // when no template is assigned.
    controller->eternalPathCardPrefab = template_;
    host->gameObject()->SetActive(true);
}

// The badge's square, icon, offset from the gold and tooltip time, over the view's own.
const MyGame::TuningTable<EternalWaveModifierView>& BadgeTable() {
    using Table = MyGame::TuningTable<EternalWaveModifierView>;
    // Built on the first call and shared afterwards. The lambdas are needed where the value is one
    // coordinate of a vector, since a pointer to member can't reach inside a member.
    static const Table table{
        Table::Field("size", [](EternalWaveModifierView& v) -> float& { return v.compactSize.x; }, 24.0f, 400.0f),
        Table::Field("iconSize", &EternalWaveModifierView::iconSize, 8.0f, 400.0f),
        Table::Field("offsetX", [](EternalWaveModifierView& v) -> float& { return v.goldAnchorOffsetPixels.x; },
                     -1000.0f, 1000.0f),
        Table::Field("offsetY", [](EternalWaveModifierView& v) -> float& { return v.goldAnchorOffsetPixels.y; },
                     -1000.0f, 1000.0f),
        Table::Field("tooltipSeconds", &EternalWaveModifierView::tooltipDuration, 0.5f, 30.0f),
    };
    return table;
}

// The badge: beside the gold counter in the HUD's top row, placed under it by the view.
void BuildBadge() {
    const MyGame::DataFile data("eternal.json");
    // The gold counter has to be in the scene before this part runs. If it isn't found, or has no
    // parent, the badge goes on the reward layer instead.
    GameObject* gold = GameObject::Find("GoldText");
    engine::Transform* parent = gold && gold->transform().parent() ? gold->transform().parent() : rewardui::Layer();
    auto* badge = UiFactory::CreateNode(EternalWaveModifierView::PanelName, parent);
    // It hides itself when it wakes outside a live eternal run.
    auto* view = badge->gameObject()->AddComponent<EternalWaveModifierView>();
    MyGame::ApplyTuning(data, BadgeTable(), *view, "modifierBadge.");
    // The table tunes the width alone, so the height is copied from it after the tuning. A tuned
    // size of 120 gives 120 by 120; copying earlier would leave the old height.
    view->compactSize.y = view->compactSize.x;
    EternalWaveModifierView::Bootstrap();
}

void BuildIntroPanel() {
    auto* backdrop = UiFactory::CreateImage("EternalWaveIntroPanel", rewardui::Layer(), Color{0, 0, 0, 0.6f});
    backdrop->rectTransform()->StretchToParent();
    GameObject* panel = backdrop->gameObject();
    auto* group = panel->AddComponent<engine::PanelGroup>();
    auto* frame = UiFactory::CreateImage("Frame", &panel->transform(), rewardui::kPanel);
    frame->spriteName = "UISprite";
    Place(frame->gameObject(), {0, 0}, {860, 720});
    engine::Transform* f = &frame->transform();
    auto* title = Text(f, "Title", "", 60, {0, 280}, {800, 90});
    title->bold = true;
    auto* body = Text(f, "Body", "", 34, {0, 40}, {780, 340});
    auto* toggle = UiFactory::CreateToggle("DontShowAgain", f, false);
    Place(toggle->gameObject(), {-200, -200}, {60, 60});
    Text(f, "DontShowAgainLabel", "Don't show again", 30, {40, -200}, {400, 60}, engine::TextAnchor::MiddleLeft);
    engine::Button* ok = rewardui::Press(f, "Ok", "Let's Begin", {0, -290}, {360, 100});
    // This component gets its parts by direct assignment, unlike the selection controller, which
    // looks most of its own up by name. Renaming a node in this panel therefore doesn't break the
    // references set here.
    auto* intro = panel->AddComponent<EternalWavePanel>();
    intro->group = group;
    intro->title = title;
    intro->body = body;
    intro->okButton = ok;
    intro->dontShowAgainToggle = toggle;
}

MyGame::ScenePart eternalPath("TD", 218, "EternalPath", [](engine::Scene&) {
    BuildOverlay();
    BuildBadge();
    BuildIntroPanel();
});

}  // namespace
