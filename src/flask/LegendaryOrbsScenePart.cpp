// The legendary orbs and the codex in the game: one orb manager for the whole run of the
// game (a rebuilt game scene's archer and spawner get the worn orbs' share back once they
// exist), and the codex screen under the flask's "Codex" button: the bonus line, the
// orb slots (one widget per slot) with their selection panel, and one entry per prefix.
#include <string>

#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/ui/ButtonHighlightManager.h"
#include "app/ui/PingSignal.h"
#include "app/ui/TooltipSystem.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiFactory.h"
#include "eternal/PrestigeManager.h"
#include "flask/LegendaryInfoPanelController.h"
#include "flask/LegendaryOrbManager.h"
#include "flask/LegendaryOrbWidgets.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::UiFactory;
using engine::Vector2;

// Colours are red, green, blue and alpha from 0 to 1; at 0.97 the panel lets a trace of the screen
// behind show through.
constexpr Color kPanel{0.07f, 0.08f, 0.13f, 0.97f};
constexpr Color kRow{0.14f, 0.16f, 0.24f, 1};
constexpr Color kGold{1.0f, 0.82f, 0.4f, 1};
constexpr Color kButton{0.2f, 0.45f, 0.7f, 1};
// The key under which RegisterArt stores the ring and by which the slots ask for it, so both have
// to use this constant.
constexpr const char* kEmptySlotSprite = "OrbSlotEmpty";

// Sets position and size but leaves anchors and pivot alone, so the position counts from whatever
// anchors the object already has.
RectTransform* Place(GameObject* go, Vector2 position, Vector2 size) {
    auto* rect = RectTransform::Of(go);
    if (!rect) rect = go->AddComponent<RectTransform>();
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return rect;
}

engine::Label* Text(engine::Transform* parent, const std::string& name, const std::string& text, float size,
                    Vector2 position, Vector2 box, engine::TextAnchor align = engine::TextAnchor::MiddleLeft) {
    auto* label = UiFactory::CreateLabel(name, parent, text, size);
    Place(label->gameObject(), position, box);
    label->alignment = align;
    // The text lets presses through; otherwise a label lying over a button or a slot could take
    // them.
    label->raycastTarget = false;
    return label;
}

engine::Button* Pressable(engine::Transform* parent, const std::string& name, const std::string& text, Vector2 position,
                          Vector2 size, Color color, float fontSize = 28) {
    auto* button = UiFactory::CreateButton(name, parent, text);
    Place(button->gameObject(), position, size);
    if (auto* image = button->gameObject()->GetComponent<engine::Image>()) {
        image->color = color;
        image->spriteName = "rounded_box";
    }
    // The caption is found by the child name "Label". If there is none, the button still works and
    // just misses the font settings.
    if (auto* label = button->transform().Find("Label")) {
        auto* t = label->gameObject()->GetComponent<engine::Label>();
        t->fontSize = fontSize;
        t->bold = true;
    }
    return button;
}

// Null when the button has no "Label" child or that child carries no label component, so callers
// test the result.
engine::Label* LabelOf(engine::Button* button) {
    engine::Transform* t = button->transform().Find("Label");
    return t ? t->gameObject()->GetComponent<engine::Label>() : nullptr;
}

void RegisterArt() {
    // Building the screen again finds the sprite already there and does not register it twice.
    if (engine::SpriteRegistry::Has(kEmptySlotSprite)) return;
    engine::SpriteRegistry::RegisterGenerated(kEmptySlotSprite,
                                              engine::ShapeSpec::Ring(Color{0.6f, 0.62f, 0.7f, 0.8f}, 96, 0.12f));
}

// The game's attention marker, offset from the parent's top-right corner.
GameObject* BuildPing(engine::Transform* parent, Vector2 offset) { return PingSignal::Build(parent, 34, offset); }

// Returns the content node, not the scroll view, because rows are added to the content.
engine::RectTransform* ScrollList(engine::Transform* parent, const std::string& name, Vector2 position, Vector2 size,
                                  float spacing) {
    engine::ScrollView* scroll = UiFactory::CreateScrollView(name, parent);
    scroll->horizontal = false;
    Place(scroll->gameObject(), position, size);
    RectTransform* content = scroll->content();
    // Pinned to the top edge at full width with the pivot on top, so the list grows downwards as
    // rows arrive and its first row stays in place.
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    content->sizeDelta = {0, 0};
    content->anchoredPosition = {0, 0};
    auto* column = content->gameObject()->AddComponent<engine::VerticalLayoutGroup>();
    // The column takes row heights from their layout elements, and the fitter below sizes the
    // content to the sum: three rows of 120 with a spacing of 12 make 3 * 120 + 2 * 12 = 384.
    // Forced expansion is off, so a few rows are not stretched to fill the view.
    column->childControlHeight = true;
    column->childControlWidth = true;
    column->childForceExpandHeight = false;
    column->spacing = spacing;
    auto* fit = content->gameObject()->AddComponent<engine::ContentSizeFitter>();
    fit->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    return content;
}

// One orb choice: icon, name with level, value line, the button.
GameObject* BuildOrbEntryTemplate(engine::Transform* parent) {
    auto* row = UiFactory::CreateImage("OrbEntry", parent, kRow);
    row->spriteName = "rounded_box";
    row->raycastTarget = false;
    Place(row->gameObject(), {0, 0}, {820, 120});
    // The column in ScrollList controls its children's height, so this preferred height is what
    // counts for a listed row, not the 120 given to Place.
    row->gameObject()->AddComponent<engine::LayoutElement>()->preferredHeight = 120;
    auto* entry = row->gameObject()->AddComponent<OrbSelectionEntryUI>();
    engine::Transform* t = &row->transform();
    auto* icon = UiFactory::CreateImage("Icon", t, Color::White());
    icon->raycastTarget = false;
    Place(icon->gameObject(), {-350, 0}, {84, 84});
    // These references name the template's own parts; OrbSelectionEntryUI::OnCloned turns them to
    // the copy's parts when the panel instantiates a row.
    entry->iconImage = icon;
    entry->nameAndLevelText = Text(t, "NameAndLevel", "", 32, {-60, 24}, {480, 46});
    entry->valueText = Text(t, "Value", "", 28, {-60, -26}, {480, 46});
    entry->valueText->color = kGold;
    // White is a starting colour: Setup paints the button anew for select, unequip or equipped.
    engine::Button* button = Pressable(t, "Select", "Select", {310, 0}, {170, 84}, Color::White(), 28);
    entry->selectButton = button;
    entry->selectButtonText = LabelOf(button);
    if (entry->selectButtonText) entry->selectButtonText->color = Color{0.1f, 0.12f, 0.2f, 1};
    // The template stays hidden as a pattern, and PopulatePanel switches on each copy it makes.
    row->gameObject()->SetActive(false);
    return row->gameObject();
}

LegendaryOrbSelectionPanel* BuildSelectionPanel(engine::Transform* canvas) {
    // Over the whole codex panel, opaque: the choices read on their own.
    auto* panel = UiFactory::CreateImage("OrbSelectionPanel", canvas, Color{0.09f, 0.1f, 0.16f, 1});
    Place(panel->gameObject(), {0, 40}, {1000, 1240});
    // Its own canvas with sorting order 120 puts the choices above the codex panel, which sorts at
    // 110; lowering it to 110 or less would lose that.
    auto* layer = panel->gameObject()->AddComponent<engine::Canvas>();
    layer->overrideSorting = true;
    layer->sortingOrder = 120;
    Text(&panel->transform(), "Title", "CHOOSE AN ORB", 42, {0, 570}, {640, 64}, engine::TextAnchor::MiddleCenter)->bold =
        true;
    engine::Button* close = Pressable(&panel->transform(), "Close", "X", {440, 570}, {80, 70}, kButton, 34);
    RectTransform* content = ScrollList(&panel->transform(), "OrbChoices", {0, -50}, {900, 1100}, 12);

    auto* host = panel->gameObject()->AddComponent<LegendaryOrbSelectionPanel>();
    // The root is the object that carries the component itself, so HidePanel switches off its own
    // host. ShowPanel still works then, as it is an ordinary call from a slot.
    host->panelRoot = panel->gameObject();
    host->contentContainer = content;
    // Placed under the panel and not under the content, because PopulatePanel destroys the
    // content's children and would take the template with them.
    host->orbEntryTemplate = BuildOrbEntryTemplate(&panel->transform());
    // The handler holds a reference it can test rather than the bare pointer, so a press after the
    // panel is gone does nothing.
    engine::Ref<LegendaryOrbSelectionPanel> owner = host;
    host->sceneBindings += close->onClick.Subscribe([owner] {
        if (owner) owner->HidePanel();
    });
    panel->gameObject()->SetActive(false);
    return host;
}

// One codex entry: framed icon, name, level, description, XP blocks, level-up button.
GameObject* BuildCodexEntryTemplate(engine::Transform* parent) {
    auto* row = UiFactory::CreateImage("CodexEntry", parent, kRow);
    row->spriteName = "rounded_box";
    row->raycastTarget = false;
    Place(row->gameObject(), {0, 0}, {860, 150});
    row->gameObject()->AddComponent<engine::LayoutElement>()->preferredHeight = 150;
    auto* entry = row->gameObject()->AddComponent<LegendaryPrefixUIEntry>();
    engine::Transform* t = &row->transform();
    auto* frame = UiFactory::CreateImage("IconFrame", t, Color{0.5f, 0.5f, 0.5f, 1});
    frame->spriteName = "rounded_box";
    frame->raycastTarget = false;
    Place(frame->gameObject(), {-360, 0}, {110, 110});
    // A child of the frame, so its position of 0, 0 means the frame's centre and it moves along
    // with it.
    auto* icon = UiFactory::CreateImage("Icon", &frame->transform(), Color::White());
    icon->raycastTarget = false;
    Place(icon->gameObject(), {0, 0}, {84, 84});
    entry->iconBackgroundFrame = frame;
    entry->iconImage = icon;
    entry->nameText = Text(t, "Name", "", 32, {-90, 48}, {400, 44});
    entry->nameText->bold = true;
    entry->levelText = Text(t, "Level", "", 26, {200, 48}, {200, 44});
    entry->levelText->color = kGold;
    entry->descriptionText = Text(t, "Description", "", 22, {-20, -6}, {540, 64});
    entry->descriptionText->color = Color{0.8f, 0.82f, 0.88f, 1};

    auto* blocks = UiFactory::CreateNode("XpBlocks", t);
    Place(blocks->gameObject(), {-20, -54}, {540, 20});
    auto* line = blocks->gameObject()->AddComponent<engine::HorizontalLayoutGroup>();
    line->spacing = 4;
    // With child control off, blocks keep their own 24 by 16 size. At a spacing of 4, 19 of them
    // take 19 * 24 + 18 * 4 = 528 and fit the strip's 540; a 20th would reach 556.
    line->childControlWidth = false;
    line->childControlHeight = false;
    line->childForceExpandWidth = false;
    line->childForceExpandHeight = false;
    entry->xpBlockContainer = blocks;
    // The pattern block hangs on the row and not in the strip, so it takes no place among the
    // strip's children.
    auto* block = UiFactory::CreateImage("XpBlock", t, Color::White());
    block->raycastTarget = false;
    Place(block->gameObject(), {0, 0}, {24, 16});
    block->gameObject()->SetActive(false);
    entry->xpBlockTemplate = block->gameObject();

    engine::Button* levelUp = Pressable(t, "LevelUp", "Lvl Up", {340, -20}, {150, 70}, Color{0.3f, 0.65f, 0.35f, 1}, 26);
    entry->levelUpButton = levelUp;
    row->gameObject()->SetActive(false);
    return row->gameObject();
}

// The orb slots' count and the reset version, over the manager's own.
const MyGame::TuningTable<LegendaryOrbManager>& OrbManagerTable() {
    using Table = MyGame::TuningTable<LegendaryOrbManager>;
    // The bounds 1 to 6 for "orbs.slots" appear again in the codex screen, which reads the key
    // itself when the manager is not up. Change both together, or the screen could draw a
    // different number of slots than the manager has.
    static const Table table{
        Table::Field("orbs.slots", &LegendaryOrbManager::numberOfOrbSlots, 1, 6),
        Table::Field("orbs.resetVersion", &LegendaryOrbManager::orbsResetVersion, 0, 1000),
    };
    return table;
}

// Runs for each build of the scene but creates the manager once; an existing one keeps its state
// and its tuning is not applied again.
MyGame::ScenePart orbs("TD", 215, "LegendaryOrbs", [](engine::Scene&) {
    // A rebuilt game scene reads the worn orbs' rows as they are.
    if (LegendaryOrbManager::Instance) return;
    const MyGame::DataFile data("flask.json");
    auto* go = GameObject::Create("LegendaryOrbManager");
    // Inactive while the component is added and tuned, so it wakes with its slot count and reset
    // version already in place.
    go->SetActive(false);
    auto* manager = go->AddComponent<LegendaryOrbManager>();
    MyGame::ApplyTuning(data, OrbManagerTable(), *manager);
    go->SetActive(true);
});

MyGame::ScenePart codexScreen("TD", 74, "LegendaryCodexScreen", [](engine::Scene&) {
    // Without the main canvas there is nothing to hang the screen on, so no part of it is built,
    // the opener included.
    GameObject* canvasObject = GameObject::FindWithTag("MainCanvas");
    if (!canvasObject) return;
    engine::Transform* canvas = &canvasObject->transform();
    RegisterArt();
    const MyGame::DataFile data("flask.json");

    // The opener sits under the flask's buffs button.
    engine::Transform* flaskRoot = canvas->Find("SoulFlask");
    // Positions are relative to the parent, so the fallback on the bare canvas needs coordinates
    // of its own.
    engine::Button* opener = Pressable(flaskRoot ? flaskRoot : canvas, "CodexButton", "Codex",
                                       flaskRoot ? Vector2{0, -305} : Vector2{-400, 200}, {170, 64}, kGold, 32);
    if (engine::Label* l = LabelOf(opener)) l->color = Color{0.16f, 0.1f, 0.04f, 1};
    auto* lockTip = opener->gameObject()->AddComponent<TooltipTrigger>();
    lockTip->duration = 1.5f;
    if (auto* bar = ButtonHighlightManager::Instance) bar->HideWhileTallScreenOpen(opener->gameObject());

    auto* panel = UiFactory::CreateImage("LegendaryCodexPanel", canvas, kPanel);
    Place(panel->gameObject(), {0, 40}, {1000, 1240});
    panel->gameObject()->SetActive(false);  // wakes once wired
    auto* layer = panel->gameObject()->AddComponent<engine::Canvas>();
    layer->overrideSorting = true;
    layer->sortingOrder = 110;
    auto* group = panel->gameObject()->AddComponent<engine::PanelGroup>();
    // The screen starts closed through its group, not its active flag: the object is switched on
    // at the end, yet stays unseen and takes no presses. So its components run while it is closed.
    group->alpha = 0;
    group->interactable = false;
    group->blocksRaycasts = false;
    engine::Transform* p = &panel->transform();
    Text(p, "Title", "LEGENDARY CODEX", 46, {0, 570}, {700, 70}, engine::TextAnchor::MiddleCenter)->bold = true;
    engine::Button* close = Pressable(p, "Close", "X", {440, 570}, {80, 70}, kButton, 34);
    engine::Label* bonus = Text(p, "CodexBonus", "", 34, {0, 500}, {900, 56}, engine::TextAnchor::MiddleCenter);
    bonus->color = kGold;

    // The orb row.
    Text(p, "OrbsTitle", "ORBS", 30, {-400, 400}, {140, 44})->bold = true;
    GameObject* pingTemplate = BuildPing(p, {-500, -620});
    // Named apart from the slots' own markers, which FindOrCreatePing looks up as "PingSignal".
    pingTemplate->SetName("PingSignalTemplate");
    LegendaryOrbSlotUI::pingSignalTemplate = pingTemplate;
    LegendaryOrbSelectionPanel* selection = BuildSelectionPanel(canvas);
    auto* binderObject = GameObject::Create("OrbSlots", p);
    // The binder numbers its slots in Awake, so it has to sleep until the panel is assigned and
    // the slot list is filled.
    binderObject->SetActive(false);
    binderObject->AddComponent<RectTransform>();
    auto* binder = binderObject->AddComponent<LegendaryOrbSlotBinder>();
    binder->primarySelectionPanel = selection;
    // By slot; without a usable list every slot is open.
    std::vector<int> lockWorlds = data.Numbers<int>("orbs.slotUnlockWorlds", 0, 100000);
    // A refused list is emptied, and the size test in the loop then adds no lock to any slot.
    if (!data.ReplacesDefault("orbs.slotUnlockWorlds", lockWorlds.size())) lockWorlds.clear();
    PrestigeManager* prestige = PrestigeManager::Instance;
    // One widget per orb slot, centred in the row (the manager may not be up yet on the
    // first load: its slot count comes from the same data).
    const LegendaryOrbManager* orbManager = LegendaryOrbManager::Instance;
    const int slotCount = orbManager ? orbManager->numberOfOrbSlots : data.Get("orbs.slots", 3, 1, 6);
    for (int i = 0; i < slotCount; ++i) {
        auto* frame = UiFactory::CreateImage("OrbSlot" + std::to_string(i), &binderObject->transform(), kRow);
        frame->spriteName = "rounded_box";
        // Centres the row with a step of 150: three slots stand at -150, 0 and 150, four at -225,
        // -75, 75 and 225. Frames are 130 wide, which leaves gaps of 20. Six slots reach 375 + 65
        // = 440 to either side, within the panel's half width of 500.
        const float x = 150.0f * (static_cast<float>(i) - static_cast<float>(slotCount - 1) / 2.0f);
        Place(frame->gameObject(), {x, 400}, {130, 130});
        auto* button = frame->gameObject()->AddComponent<engine::Button>();
        button->SetTargetGraphic(frame);
        auto* icon = UiFactory::CreateImage("Icon", &frame->transform(), Color::White());
        icon->raycastTarget = false;
        icon->spriteName = kEmptySlotSprite;
        Place(icon->gameObject(), {0, 0}, {96, 96});
        auto* slot = frame->gameObject()->AddComponent<LegendaryOrbSlotUI>();
        slot->iconImage = icon;
        slot->slotButton = button;
        slot->emptySlotSprite = kEmptySlotSprite;
        BuildPing(&frame->transform(), {-6, -6});
        // Order matters: the place in this list becomes the slot's index once the binder runs.
        binder->primarySlots.emplace_back(slot);
        const size_t at = static_cast<size_t>(i);
        // Worlds 0 and 1 mean no lock. With 0, 3, 5 the first slot gets no feature, the second
        // requires world 3 and the third world 5; slots past the end of the list get none either.
        if (prestige && at < lockWorlds.size() && lockWorlds[at] >= 2) {
            UnlockableFeature feature;
            feature.description = "Orb slot " + std::to_string(i + 1);
            // FeatureOfButton finds a slot's rule through this button, so it has to be the same
            // one as slot->slotButton.
            feature.featureButton = button;
            feature.requiredMaxWorld = lockWorlds[at];
            feature.orbSlotIndex = i;
            prestige->unlockableFeatures.push_back(std::move(feature));
        }
    }
    // Comes after the loop, when the features of all slots are listed, and before the next one,
    // which asks the slots whether they are locked.
    if (prestige) prestige->ApplyFeatureUnlocks();
    for (const auto& slot : binder->primarySlots) {
        if (!slot || !slot->IsSlotLocked()) continue;
        // Set just under the frame: the label's centre at -84 and height of 30 put its top at -69,
        // while the frame ends at -65.
        engine::Label* lock = Text(&slot->transform(), "Locked", "LOCKED", 20, {0, -84}, {140, 30},
                                   engine::TextAnchor::MiddleCenter);
        lock->color = Color{0.75f, 0.75f, 0.8f, 1};
    }

    // The prefixes.
    RectTransform* list = ScrollList(p, "CodexEntries", {0, -150}, {920, 880}, 10);
    // Added while the panel is inactive, so the fields below are set before the controller wakes.
    auto* controller = panel->gameObject()->AddComponent<LegendaryInfoPanelController>();
    controller->prefixEntryTemplate = BuildCodexEntryTemplate(p);
    controller->container = list;
    controller->canvasGroup = group;
    controller->codexBonusText = bonus;
    controller->globalCodexPing = BuildPing(p, {-750, -50});
    controller->codexButtonPing = BuildPing(&opener->transform(), {-6, -6});
    controller->codexButton = opener->gameObject();
    // The panel above it is still off, so this only sets the binder's own flag; binder, slots and
    // controller wake with the next line, fully wired.
    binderObject->SetActive(true);
    panel->gameObject()->SetActive(true);

    engine::Ref<LegendaryInfoPanelController> owner = controller;
    // The opener and the close button share one handler. While the panel is closed its group
    // blocks the X, which leaves the opener to bring it up.
    auto toggle = [owner] {
        if (owner) owner->TogglePanel();
    };
    controller->sceneBindings += opener->onClick.Subscribe(toggle);
    controller->sceneBindings += close->onClick.Subscribe(toggle);
});

}  // namespace
