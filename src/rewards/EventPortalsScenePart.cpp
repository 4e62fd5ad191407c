// The event portals in the game scene: the manager (kept across loads, made once) and
// this scene's list of the five portals on the summon screen, each a button with its
// name, its entries and reward, and a lock panel until its world. From data/events.json.
#include <string>

#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/ui/ButtonHighlightManager.h"
#include "app/ui/ConfirmationPanel.h"
#include "rewards/EventManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiFactory.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using Id = EventManager::EventPortalId;

// Used both to fetch the frame and to register the panel built inside it, so the two calls in the
// scene part agree on the slot.
constexpr int kSummonIndex = 5;
constexpr Color kRow{0.16f, 0.12f, 0.24f, 0.95f};
constexpr Color kLock{0.04f, 0.04f, 0.07f, 0.82f};
constexpr Color kText{0.95f, 0.93f, 0.86f, 1};
constexpr Color kGold{0.98f, 0.78f, 0.3f, 1};

// The list's look per portal: its name on the row and a tint for its mark.
struct PortalLook {
    // Casts to the index into the records array, so the rows can be listed in any order without
    // touching that array.
    Id id;
    // Matched exactly against an entry's "id" in events.json and also used in the row's object
    // name; changing it cuts the portal off from its data entry.
    const char* key;
    Color mark;
};
// In the order they open.
constexpr PortalLook kPortals[] = {
    {Id::TreasureChest, "TreasureChest", {0.63f, 0.44f, 0.23f, 1}},
    {Id::GoblinDungeon, "GoblinDungeon", {0.56f, 0.82f, 0.31f, 1}},
    {Id::ChaosEvent, "ChaosEvent", {0.85f, 0.35f, 1.0f, 1}},
    {Id::EliteSkullbreaker, "EliteSkullbreaker", {0.85f, 0.82f, 0.75f, 1}},
    {Id::Eldrynox, "Eldrynox", {0.86f, 0.25f, 0.2f, 1}},
};

// Coordinates count from the parent's top-left corner with y growing downwards, so y is negated: x
// 20, y 20 becomes an anchored position of (20, -20).
engine::RectTransform* Box(const std::string& name, Transform* parent, float x, float y, float w, float h) {
    engine::RectTransform* rt = engine::UiFactory::CreateNode(name, parent);
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->pivot = {0, 1};
    rt->anchoredPosition = {x, -y};
    rt->sizeDelta = {w, h};
    return rt;
}

engine::Label* Text(const std::string& name, Transform* parent, const std::string& text, float size, float x, float y,
                    float w, float h, engine::TextAnchor align, Color color = kText) {
    auto* label = Box(name, parent, x, y, w, h)->gameObject()->AddComponent<engine::Label>();
    label->SetText(text);
    label->fontSize = size;
    label->alignment = align;
    label->color = color;
    // Labels let presses through, so a press on a row's text still reaches the row's button.
    label->raycastTarget = false;
    return label;
}

// The returned record still has the default unlock world of 1; the caller has to put the portal's
// own world in before storing it.
EventManager::LockableEventUI BuildRow(Transform* list, const PortalLook& look, float width) {
    EventManager::LockableEventUI ui;
    constexpr float kHeight = 120;
    engine::RectTransform* row = engine::UiFactory::CreateNode(std::string("EventPortal_") + look.key, list);
    row->sizeDelta = {width, kHeight};
    // The list is fitted to preferred heights, so the row states its height there as well as on
    // its rect.
    row->gameObject()->AddComponent<engine::LayoutElement>()->preferredHeight = kHeight;
    auto* back = row->gameObject()->AddComponent<engine::Image>();
    back->color = kRow;
    back->spriteName = "rounded_box";
    auto* button = row->gameObject()->AddComponent<engine::Button>();
    button->SetTargetGraphic(back);
    ui.button = button;
    Transform* r = &row->transform();
    auto* mark = Box("Mark", r, 20, 20, 80, 80)->gameObject()->AddComponent<engine::Image>();
    mark->color = look.mark;
    mark->spriteName = "circle";
    mark->raycastTarget = false;
    // The name ends where the lock pill starts (0.45 of the row) and shrinks to fit there.
    engine::Label* name = Text("Name", r, EventManager::GetEventDisplayName(look.id), 44, 120, 10, width * 0.45f - 130,
                               kHeight - 20, engine::TextAnchor::MiddleLeft);
    name->bold = true;
    // In a row 1048 wide the name runs from 120 to 461.6, ten units short of the lock panel at
    // 471.6.
    name->autoSize = true;
    name->fontSizeMin = 26;
    name->fontSizeMax = 44;
    name->wordWrap = false;
    ui.chargesLabel = Text("Entries", r, "", 44, width * 0.5f, 6, width * 0.5f - 24, kHeight - 12,
                           engine::TextAnchor::MiddleRight, kGold);

    // Over the entries while the portal is closed.
    engine::RectTransform* lock = Box("LockPanel", r, width * 0.45f, 0, width * 0.55f, kHeight);
    auto* lockBack = lock->gameObject()->AddComponent<engine::Image>();
    lockBack->color = kLock;
    lockBack->spriteName = "rounded_box";
    // A press on a closed portal goes through the lock panel to the row's button, which can then
    // answer it.
    lockBack->raycastTarget = false;
    ui.lockPanel = lock->gameObject();
    ui.lockText = Text("LockText", &lock->transform(), "", 40, 10, 0, width * 0.55f - 20, kHeight,
                       engine::TextAnchor::MiddleCenter);
    return ui;
}

// A listed portal's unlock world and daily charges, over the code's values for that portal.
struct PortalEntry {
    int unlockWorldNumber = 1;
    int maxDailyCharges = 0;
};

// Built on the first call and shared afterwards. The lower bounds differ because worlds count from
// 1, while a daily maximum of 0 is accepted.
const MyGame::TuningTable<PortalEntry>& PortalEntryTable() {
    using Table = MyGame::TuningTable<PortalEntry>;
    static const Table table{
        Table::Field("unlockWorldNumber", &PortalEntry::unlockWorldNumber, 1, 10'000'000),
        Table::Field("maxDailyCharges", &PortalEntry::maxDailyCharges, 0, 100),
    };
    return table;
}

// Writes unlock worlds into this scene's records but daily maximums into the manager, so it has to
// run before the records are bound. An unknown id changes nothing and isn't counted; if an id is
// repeated, the later entry is applied over the earlier one.
void ApplyPortalData(EventManager& m, EventManager::LockableEventUI (&records)[EventManager::PortalCount],
                     const MyGame::DataFile& data) {
    size_t known = 0;
    for (const MyGame::DataFile& entry : data.Records("portals")) {
        const std::string id = entry.Get<std::string>("id", std::string());
        for (const PortalLook& look : kPortals) {
            if (id != look.key) continue;
            ++known;
            const int i = static_cast<int>(look.id);
            // Starts from the values in force. The world comes from the record filled for this
            // scene, the maximum from the manager, which outlives scenes and may hold what an
            // earlier load applied.
            PortalEntry read{records[i].unlockWorldNumber, m.GetMaxCharges(look.id)};
            MyGame::ApplyTuning(entry, PortalEntryTable(), read);
            records[i].unlockWorldNumber = read.unlockWorldNumber;
            const int max = read.maxDailyCharges;
            // The manager keeps each maximum in a separate member, so a new portal needs a case
            // here too.
            switch (look.id) {
            case Id::GoblinDungeon: m.maxDailyCharges = max; break;
            case Id::ChaosEvent: m.chaosMaxDailyCharges = max; break;
            case Id::EliteSkullbreaker: m.skullbreakerMaxDailyCharges = max; break;
            case Id::Eldrynox: m.eldrynoxMaxDailyCharges = max; break;
            case Id::TreasureChest: m.treasureChestMaxDailyCharges = max; break;
            }
        }
    }
    data.ReplacesDefault("portals", known);  // read over the code's portals by id; this only warns
}

// After the run field (200), so the portals open by the run's world.
MyGame::ScenePart eventPortals("TD", 205, "EventPortals", [](engine::Scene&) {
    EventManager* manager = EventManager::Instance;
    if (!manager) manager = GameObject::Create("EventManager")->AddComponent<EventManager>();
    // A component that did not become the Instance is left unbound, so the widgets can't end up
    // with a manager that the rest of the game doesn't use.
    if (!manager || EventManager::Instance != manager) return;
    const MyGame::DataFile data("events.json");

    // Indexed by the numeric portal id, not by the order of kPortals. The worlds are set before
    // the interface is looked for, so they exist even when no rows are built.
    EventManager::LockableEventUI records[EventManager::PortalCount];
    records[static_cast<int>(Id::GoblinDungeon)].unlockWorldNumber = 11;
    records[static_cast<int>(Id::ChaosEvent)].unlockWorldNumber = 16;
    records[static_cast<int>(Id::EliteSkullbreaker)].unlockWorldNumber = 21;
    records[static_cast<int>(Id::Eldrynox)].unlockWorldNumber = 31;
    records[static_cast<int>(Id::TreasureChest)].unlockWorldNumber = 6;

    auto* bar = engine::FindObjectOfType<ButtonHighlightManager>(true);
    // Without a highlight bar or a frame the rows are skipped. The records then have no button,
    // but the data below still updates the manager's daily maximums.
    if (engine::RectTransform* frame = bar ? bar->MainPanelContent(kSummonIndex) : nullptr) {
        engine::RectTransform* root = engine::UiFactory::CreateNode("SummonPanel", &frame->transform());
        root->StretchToParent();
        bar->SetMainPanel(kSummonIndex, root->gameObject());
        // Falls back to 1080 while the frame has no width yet, so the rows don't get a negative
        // width.
        const float width = frame->rect().width > 0 ? frame->rect().width : 1080.0f;
        Text("Title", &root->transform(), "Event Portals", 44, 24, 14, 600, 56, engine::TextAnchor::MiddleLeft, kGold)->bold =
            true;
        // Other summon entries join this list's content.
        engine::ScrollView* scroll = engine::UiFactory::CreateScrollView("SummonScroll", &root->transform());
        auto* scrollRect = engine::RectTransform::Of(scroll->gameObject());
        // The title ends 70 units below the top and the list starts at 80. The 16 on each side is
        // the 32 taken off the row width below.
        scrollRect->StretchToParent({16, 8}, {-16, -80});
        scroll->horizontal = false;
        GameObject* content = scroll->content()->gameObject();
        auto* column = content->AddComponent<engine::VerticalLayoutGroup>();
        column->spacing = 10;
        // Room below the last entry, so a guide hand can see it whole with some to spare.
        column->padding = {column->padding.left, column->padding.right, 20, 20};
        column->childForceExpandHeight = false;
        content->AddComponent<engine::ContentSizeFitter>()->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
        const float rowWidth = width - 32;
        for (const PortalLook& look : kPortals) {
            EventManager::LockableEventUI ui = BuildRow(&content->transform(), look, rowWidth);
            EventManager::LockableEventUI& r = records[static_cast<int>(look.id)];
            // BuildRow's record replaces the whole entry, so the unlock world is carried over
            // first; without this line the portal would fall back to world 1.
            ui.unlockWorldNumber = r.unlockWorldNumber;
            r = ui;
        }
    }
    ApplyPortalData(*manager, records, data);
    // The manager survives scene loads but the panel belongs to the scene, so the reference is
    // renewed on each load. The search includes a panel that is switched off.
    manager->eventConfirmationPanel = engine::FindObjectOfType<ConfirmationPanel>(true);
    // Comes last, because the buttons, unlock worlds, maximums and confirmation panel should be in
    // place when the manager takes the records over.
    manager->BindScene(records);
});

}  // namespace
