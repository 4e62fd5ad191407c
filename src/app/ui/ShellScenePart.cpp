// The game screen's shell: the bottom bar with its panel frames and highlight,
// the combat spell row, the camera toggle, the tooltip, the shared dialog, the
// guide-pointer template, the pickup collector tab, the safe-area fitting and
// the HUD places of the buttons that come later. Screens plug their panels
// into the frames from their own scene parts (see ButtonHighlightManager.h).
#include <string>
#include <vector>

#include "app/boot/BootUi.h"
#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/ui/ButtonHighlightManager.h"
#include "app/ui/ButtonTweenScaler.h"
#include "app/ui/CameraToggle.h"
#include "app/ui/CollectablesToggle.h"
#include "app/ui/ConfirmationPanel.h"
#include "app/ui/GuidePointer.h"
#include "app/ui/ScreenFitting.h"
#include "app/ui/TooltipSystem.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"

namespace {

using engine::Color;
using engine::Vector2;
using MyGame::DataFile;

// Opaque: the milestone strip of the upgrade screen rests behind the bar in tower focus.
const Color kBar{0.1f, 0.09f, 0.08f, 1.0f};
const Color kButton{0.24f, 0.2f, 0.16f, 1};
const Color kToggle{0.24f, 0.2f, 0.16f, 0.6f};  // lets the highlight frame behind show through
const Color kPanel{0.14f, 0.12f, 0.1f, 0.97f};
const Color kRow{0.06f, 0.06f, 0.08f, 0.75f};
const Color kGold{0.98f, 0.78f, 0.3f, 1};
const Color kText{0.95f, 0.93f, 0.86f, 1};

engine::RectTransform* Node(const std::string& name, engine::Transform* parent) {
    auto* go = engine::GameObject::Create(name, parent);
    return go->AddComponent<engine::RectTransform>();
}

// Anchored along the bottom edge, full width, `height` tall with its centre at y.
engine::RectTransform* BottomStrip(const std::string& name, engine::Transform* parent, float y, float height) {
    auto* rt = Node(name, parent);
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 0};
    rt->pivot = {0.5f, 0.5f};
    rt->sizeDelta = {0, height};
    rt->anchoredPosition = {0, y};
    return rt;
}

engine::Image* Fill(engine::RectTransform* rt, Color c, bool catchesTaps) {
    auto* image = rt->gameObject()->AddComponent<engine::Image>();
    image->color = c;
    image->raycastTarget = catchesTaps;
    return image;
}

engine::Label* Text(engine::Transform* parent, const std::string& name, const std::string& text, float size,
                    Vector2 position, Vector2 box, Color color = kText) {
    auto* rt = Node(name, parent);
    rt->anchoredPosition = position;
    rt->sizeDelta = box;
    auto* label = rt->gameObject()->AddComponent<engine::Label>();
    label->fontSize = size;
    label->bold = true;
    label->color = color;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->raycastTarget = false;
    label->SetText(text);
    return label;
}

engine::Button* MakeButton(engine::Transform* parent, const std::string& name, const std::string& text, Vector2 position,
                           Vector2 size, Color color) {
    auto* rt = Node(name, parent);
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    auto* image = Fill(rt, color, true);
    auto* button = rt->gameObject()->AddComponent<engine::Button>();
    button->SetTargetGraphic(image);
    rt->gameObject()->AddComponent<ButtonTweenScaler>();
    Text(&rt->transform(), "Label", text, 34, {0, 0}, size);
    return button;
}

// A camera position as three numbers; any other count keeps the default.
engine::Vector3 CameraPosition(const DataFile& data, const std::string& key, const engine::Vector3& fallback) {
    auto a = data.Numbers<float>(key, -1000.0f, 1000.0f);
    if (a.size() != 3) return fallback;
    return engine::Vector3{a[0], a[1], a[2]};
}

const MyGame::TuningTable<CameraToggle>& CameraTable() {
    using Table = MyGame::TuningTable<CameraToggle>;
    static const Table table{
        Table::Field("zoomDuration", &CameraToggle::zoomDuration, 0.0f, 60.0f),
        Table::Field("upgradePanelDefaultY", &CameraToggle::upgradePanelDefaultY, -5000.0f, 5000.0f),
        Table::Field("upgradePanelZoomedY", &CameraToggle::upgradePanelZoomedY, -5000.0f, 5000.0f),
        Table::Field("adaptUpgradePanelForWideScreens", &CameraToggle::adaptUpgradePanelForWideScreens),
        Table::Field("wideScreenAspectStart", &CameraToggle::wideScreenAspectStart, 0.1f, 10.0f),
        Table::Field("wideScreenAspectFull", &CameraToggle::wideScreenAspectFull, 0.1f, 10.0f),
        Table::Field("upgradePanelBottomPadding", &CameraToggle::upgradePanelBottomPadding, -5000.0f, 5000.0f),
        Table::Read("defaultCamPos", &CameraToggle::defaultCamPos, CameraPosition),
        Table::Read("zoomedCamPos", &CameraToggle::zoomedCamPos, CameraPosition),
    };
    return table;
}

CameraToggle* BuildCameraToggle(const DataFile& data) {
    engine::Camera* camera = engine::Camera::main();
    auto* go = engine::GameObject::Create("CameraToggle");
    go->SetActive(false);
    auto* toggle = go->AddComponent<CameraToggle>();
    toggle->cam = camera;
    MyGame::ApplyTuning(data, CameraTable(), *toggle, "camera.");
    return toggle;
}

void BuildTooltip(const DataFile& data) {
    engine::Canvas* canvas = MyGame::BootUi::CreateOverlayCanvas("TooltipLayer", 32760, false);
    engine::GameObject* root = canvas->gameObject();
    root->SetActive(false);
    auto* group = root->AddComponent<engine::PanelGroup>();
    auto* box = Node("Background", &root->transform());
    auto* boxImage = Fill(box, Color{0.08f, 0.08f, 0.08f, 0.9f}, false);
    engine::Label* label = Text(&box->transform(), "Text", "", 30, {0, 0}, {320, 40});
    label->bold = false;
    auto* tooltip = root->AddComponent<TooltipSystem>();
    tooltip->canvasGroup = group;
    tooltip->background = boxImage;
    tooltip->tooltipText = label;
    using Table = MyGame::TuningTable<TooltipSystem>;
    static const Table table{
        Table::Field("defaultDuration", &TooltipSystem::defaultDuration, 0.0f, 600.0f),
        Table::Field("maxTooltipTextWidth", &TooltipSystem::maxTooltipTextWidth, 0.0f, 5000.0f),
        Table::Field("screenPadding", &TooltipSystem::screenPadding, 0.0f, 1000.0f),
    };
    MyGame::ApplyTuning(data, table, *tooltip, "tooltip.");
    root->SetActive(true);
}

void BuildConfirmationPanel() {
    engine::Canvas* canvas = MyGame::BootUi::CreateOverlayCanvas("DialogLayer", 32000, false);
    auto* panel = Node("ConfirmationPanel", &canvas->transform());
    panel->StretchToParent();
    panel->gameObject()->SetActive(false);
    auto* group = panel->gameObject()->AddComponent<engine::PanelGroup>();
    Fill(panel, Color{0, 0, 0, 0.55f}, true);  // the game behind cannot be tapped
    auto* box = Node("Box", &panel->transform());
    box->sizeDelta = {760, 440};
    Fill(box, kPanel, true);
    engine::Label* title = Text(&box->transform(), "Title", "", 46, {0, 150}, {700, 70}, kGold);
    engine::Label* message = Text(&box->transform(), "Message", "", 34, {0, 30}, {680, 170});
    message->bold = false;
    engine::Button* yes = MakeButton(&box->transform(), "YesButton", "Yes", {-170, -150}, {280, 90},
                                     Color{0.3f, 0.62f, 0.32f, 1});
    engine::Button* no = MakeButton(&box->transform(), "NoButton", "No", {170, -150}, {280, 90},
                                    Color{0.7f, 0.25f, 0.22f, 1});
    auto* dialog = panel->gameObject()->AddComponent<ConfirmationPanel>();
    dialog->titleText = title;
    dialog->messageText = message;
    dialog->yesButton = yes;
    dialog->noButton = no;
    dialog->canvasGroup = group;
    panel->gameObject()->SetActive(true);  // wakes, remembers the looks and hides itself
}

// The bar's and the HUD column's sizes (data/shell.json).
struct ShellLayoutTuning {
    float barHeight = 150.0f;
    float panelHeight = 420.0f;
    float spellRowHeight = 100.0f;
    float tallPanelTopInset = 480.0f;
    float collectorRaise = 68.0f;
    float hudPlaceSize = 88.0f;
    float hudPitch = 100.0f;
    float hudColumnTop = 380.0f;
    float hudColumnX = 60.0f;
    float hudSecondColumnX = 160.0f;
    int hudEdgeColumnCount = 6;
    int hudSecondColumnFirstRow = 1;
};

const MyGame::TuningTable<ShellLayoutTuning>& ShellLayoutTable() {
    using T = MyGame::TuningTable<ShellLayoutTuning>;
    static const T table{
        T::Field("bar.height", &ShellLayoutTuning::barHeight, 10.0f, 1000.0f),
        T::Field("bar.panelHeight", &ShellLayoutTuning::panelHeight, 10.0f, 5000.0f),
        T::Field("bar.spellRowHeight", &ShellLayoutTuning::spellRowHeight, 0.0f, 1000.0f),
        T::Field("bar.tallPanelTopInset", &ShellLayoutTuning::tallPanelTopInset, 0.0f, 1500.0f),
        T::Field("collector.raise", &ShellLayoutTuning::collectorRaise, -2000.0f, 2000.0f),
        T::Field("hud.placeSize", &ShellLayoutTuning::hudPlaceSize, 20.0f, 300.0f),
        T::Field("hud.pitch", &ShellLayoutTuning::hudPitch, 20.0f, 300.0f),
        T::Field("hud.columnTop", &ShellLayoutTuning::hudColumnTop, 0.0f, 1500.0f),
        T::Field("hud.columnX", &ShellLayoutTuning::hudColumnX, 0.0f, 540.0f),
        T::Field("hud.secondColumnX", &ShellLayoutTuning::hudSecondColumnX, 0.0f, 540.0f),
        T::Field("hud.edgeColumnCount", &ShellLayoutTuning::hudEdgeColumnCount, 1, 8),
        T::Field("hud.secondColumnFirstRow", &ShellLayoutTuning::hudSecondColumnFirstRow, 0, 8),
    };
    return table;
}

// The hand's bob and its square size, over the pointer's own defaults.
const MyGame::TuningTable<GuidePointer>& GuidePointerTable() {
    using T = MyGame::TuningTable<GuidePointer>;
    static const T table{
        T::Field("bobDistance", &GuidePointer::bobDistance, -1000.0f, 1000.0f),
        T::Field("bobHalfDuration", &GuidePointer::bobHalfDuration, 0.01f, 60.0f),
        T::Field("size", [](GuidePointer& g) -> float& { return g.fixedSize.x; }, 1.0f, 2000.0f),
    };
    return table;
}

engine::GameObject* BuildGuidePointerTemplate(const DataFile& data) {
    engine::GameObject* pointer = engine::GameObject::CreateTemplate("GuidePointer");
    pointer->AddComponent<engine::RectTransform>();
    auto* hand = engine::GameObject::Create("Hand", &pointer->transform());
    auto* handRect = hand->AddComponent<engine::RectTransform>();
    handRect->StretchToParent();
    hand->transform().SetLocalRotationZ(-90);  // the drawn triangle points up; the pointer's 0 degrees is right
    auto* image = hand->AddComponent<engine::Image>();
    image->spriteName = "triangle";
    image->color = Color{1, 0.9f, 0.55f, 1};
    image->raycastTarget = false;
    auto* guide = pointer->AddComponent<GuidePointer>();
    MyGame::ApplyTuning(data, GuidePointerTable(), *guide, "guidePointer.");
    guide->fixedSize.y = guide->fixedSize.x;
    return pointer;
}

// Where a hand pointing down at a bar toggle stands, from the toggle's centre.
Vector2 ToggleHandOffset(float barHeight, engine::GameObject* pointerTemplate) {
    const float toggleHeight = barHeight - 20;  // the bar's padding above and below
    float pointerHeight = 120;
    if (auto* guide = pointerTemplate ? pointerTemplate->GetComponent<GuidePointer>() : nullptr)
        pointerHeight = guide->fixedSize.y;
    return {0, toggleHeight * 0.5f + pointerHeight * 0.5f};
}

engine::GameObject* BuildCollector(engine::Transform* parent, const DataFile& data, const ShellLayoutTuning& layout) {
    const float barHeight = layout.barHeight;
    const float rowHeight = layout.spellRowHeight;
    // A small pickups tab at the left above the spell row; tapping it raises it.
    auto* tab = Node("CollectorPanel", parent);
    tab->anchorMin = tab->anchorMax = {0, 0};
    tab->pivot = {0, 0};
    tab->sizeDelta = {200, 70};
    tab->anchoredPosition = {16, barHeight + rowHeight + 8};
    auto* image = Fill(tab, kRow, true);
    auto* raise = tab->gameObject()->AddComponent<engine::Button>();
    raise->SetTargetGraphic(image);
    Text(&tab->transform(), "Label", "Pickups", 28, {0, 0}, {190, 60});
    engine::Button* fold = MakeButton(&tab->transform(), "FoldButton", "v", {120, 0}, {50, 50}, kButton);
    tab->gameObject()->SetActive(false);
    auto* toggle = tab->gameObject()->AddComponent<CollectablesToggle>();
    toggle->collectorRect = tab;
    toggle->standardAnchoredPos = tab->anchoredPosition;
    toggle->toggledAnchoredPos = tab->anchoredPosition + Vector2{0, layout.collectorRaise};
    toggle->toggleButton = fold;
    using Table = MyGame::TuningTable<CollectablesToggle>;
    static const Table table{
        Table::Field("transitionDuration", &CollectablesToggle::transitionDuration, 0.0f, 60.0f),
        Table::Field("fadeDuration", &CollectablesToggle::fadeDuration, 0.0f, 60.0f),
        Table::Field("startFolded", &CollectablesToggle::startFolded),
    };
    MyGame::ApplyTuning(data, table, *toggle, "collector.");
    tab->gameObject()->SetActive(true);
    toggle->sceneBindings += raise->onClick.Subscribe([toggle] {
        if (!toggle->isToggled()) toggle->ToggleCollector();
    });
    toggle->sceneBindings += fold->onClick.Subscribe([toggle] { toggle->OnToggleButtonClicked(); });
    return tab->gameObject();
}

MyGame::ScenePart shell("TD", 12, "Shell", [](engine::Scene&) {
    DataFile data("shell.json");
    ShellLayoutTuning layout;
    MyGame::ApplyTuning(data, ShellLayoutTable(), layout);
    const float barHeight = layout.barHeight;
    const float panelHeight = layout.panelHeight;
    const float rowHeight = layout.spellRowHeight;
    std::vector<std::string> titles = {"Upgrades", "Spells", "Armory", "Cards", "Mastery", "Summon", "Shop"};
    // Read over the code's titles by position.
    auto titleData = data.Array("bar.titles");
    size_t usable = 0;
    for (size_t i = 0; i < titles.size() && i < titleData.size(); ++i)
        if (titleData[i].is_string()) {
            titles[i] = titleData[i].get<std::string>();
            ++usable;
        }
    data.ReplacesDefault("bar.titles", usable);

    CameraToggle* camera = BuildCameraToggle(data);
    BuildTooltip(data);
    BuildConfirmationPanel();
    engine::GameObject* pointerTemplate = BuildGuidePointerTemplate(data);

    engine::Canvas* canvas = MyGame::BootUi::CreateOverlayCanvas("ShellUI", 40, false);
    auto* safe = Node("SafeArea", &canvas->transform());
    safe->StretchToParent();
    safe->gameObject()->AddComponent<SafeAreaFitter>();
    for (auto [name, edge] : {std::pair{"NotchTop", NotchFill::Edge::Top}, std::pair{"NotchBottom", NotchFill::Edge::Bottom}}) {
        auto* fill = Node(name, &canvas->transform());
        Fill(fill, Color{0, 0, 0, 1}, false);
        fill->gameObject()->AddComponent<NotchFill>()->edge = edge;
    }
    engine::Transform* root = &safe->transform();

    auto* barObject = engine::GameObject::Create("BottomBarManager");
    barObject->SetActive(false);
    auto* bar = barObject->AddComponent<ButtonHighlightManager>();

    // Screens too big for the strip (the mastery tree) reach from the bar up to under the top strip.
    std::vector<bool> tall(titles.size(), false);
    for (int i : data.Numbers<int>("bar.tallPanels", 0, static_cast<int>(titles.size()) - 1)) tall[static_cast<size_t>(i)] = true;
    for (size_t i = 0; i < tall.size(); ++i)
        if (tall[i] && static_cast<int>(i) != bar->upgradePanelIndex) bar->tallPanelIndices.push_back(static_cast<int>(i));
    const float tallTopInset = layout.tallPanelTopInset;

    // Panel frames, by index. The frame at the upgrade index is the panel the camera moves.
    for (size_t i = 0; i < titles.size(); ++i) {
        auto* frame = BottomStrip("MainPanel" + std::to_string(i), root, camera->upgradePanelDefaultY, panelHeight);
        if (tall[i] && static_cast<int>(i) != bar->upgradePanelIndex) {
            frame->anchorMax = {1, 1};
            frame->SetOffsetMin({0, barHeight});
            frame->SetOffsetMax({0, -tallTopInset});
        }
        Fill(frame, kPanel, true);
        // The panel reaches down behind the bar whatever its resting height.
        auto* skirt = Node("Skirt", &frame->transform());
        skirt->anchorMin = {0, 0};
        skirt->anchorMax = {1, 0};
        skirt->pivot = {0.5f, 1};
        skirt->sizeDelta = {0, 1000};
        Fill(skirt, kPanel, true);
        auto* group = frame->gameObject()->AddComponent<engine::PanelGroup>();
        auto* content = Node("Content", &frame->transform());
        content->StretchToParent();
        engine::Label* title = Text(&content->transform(), "Title", titles[i], 54, {0, 0}, {900, 90}, kGold);
        bar->mainPanelCanvasGroups.emplace_back(group);
        bar->mainPanelContents.emplace_back(content);
        bar->mainPanelPlaceholders.emplace_back(title->gameObject());
        if (static_cast<int>(i) == bar->upgradePanelIndex) camera->upgradePanel = frame;
        if (static_cast<int>(i) == bar->spellArmoryPanelIndex) bar->spellArmoryContainer = content;
    }

    // The combat spell row: shown with the upgrade panel and in tower focus. Empty until spells arrive.
    auto* row = BottomStrip("SpellRowContainer", root, barHeight + rowHeight * 0.5f, rowHeight);
    Fill(row, kRow, false);
    auto* spellPanel = Node("SpellPanel", &row->transform());
    spellPanel->StretchToParent();
    auto* slots = spellPanel->gameObject()->AddComponent<engine::HorizontalLayoutGroup>();
    slots->spacing = 16;
    slots->childAlignment = engine::TextAnchor::MiddleCenter;
    slots->childControlWidth = slots->childControlHeight = false;
    slots->childForceExpandWidth = slots->childForceExpandHeight = false;
    bar->upgradeContainer = row;
    bar->spellPanel = spellPanel->gameObject();

    // The bar: seven toggles side by side, the highlight frame behind the selected one.
    // The toggles share the bar's width, whatever the screen's shape; the highlight frame
    // takes the toggles' anchoring so it can slide to their places.
    auto* strip = BottomStrip("BottomBar", root, barHeight * 0.5f, barHeight);
    Fill(strip, kBar, true);
    auto* toggleRow = strip->gameObject()->AddComponent<engine::HorizontalLayoutGroup>();
    toggleRow->padding = {5, 5, 10, 10};
    toggleRow->spacing = 10;
    auto* highlight = Node("HighlightFrame", &strip->transform());
    Fill(highlight, kGold.WithAlpha(0.85f), false);
    highlight->gameObject()->AddComponent<engine::LayoutElement>()->ignoreLayout = true;
    highlight->anchorMin = highlight->anchorMax = {0, 1};
    highlight->sizeDelta = {150, barHeight - 20};
    const float slot = 1080.0f / static_cast<float>(titles.size());
    for (size_t i = 0; i < titles.size(); ++i) {
        auto* rt = Node("MainToggle" + std::to_string(i), &strip->transform());
        rt->sizeDelta = {slot - 10, barHeight - 20};
        auto* image = Fill(rt, kToggle, true);
        auto* toggle = rt->gameObject()->AddComponent<engine::Toggle>();
        toggle->SetTargetGraphic(image);
        auto* mark = Node("Checkmark", &rt->transform());
        mark->anchorMin = {0, 0};
        mark->anchorMax = {1, 0};
        mark->pivot = {0.5f, 0};
        mark->sizeDelta = {-24, 8};
        mark->anchoredPosition = {0, 6};
        toggle->SetGraphic(Fill(mark, kGold, false));
        engine::Label* label = Text(&rt->transform(), "Label", titles[i], 26, {0, 4}, {slot - 14, 60});
        label->autoSize = true;
        label->fontSizeMin = 16;
        label->fontSizeMax = 26;
        bar->mainToggles.emplace_back(toggle);
    }
    bar->highlightFrame = highlight;
    bar->fadePanel = strip->gameObject();
    bar->cameraToggle = camera;
    bar->upgradePointerPrefab = pointerTemplate;
    bar->upgradePointerAnchor = engine::RectTransform::Of(bar->mainToggles[0]->gameObject());
    // The hand stands over a bar toggle and points down at it, its tip on the toggle's top
    // edge, so the toggle's title stays readable; its bob lifts it away.
    bar->upgradePointerOffset = ToggleHandOffset(barHeight, pointerTemplate);
    bar->upgradePointerDirection = GuidePointer::PointDirection::Down;
    using Table = MyGame::TuningTable<ButtonHighlightManager>;
    static const Table table{
        Table::Field("enableMilestoneDrivenToggleLocks", &ButtonHighlightManager::enableMilestoneDrivenToggleLocks),
        Table::Field("lockedTogglePrefixText", &ButtonHighlightManager::lockedTogglePrefixText),
        Table::Field("lockedToggleTooltipDuration", &ButtonHighlightManager::lockedToggleTooltipDuration, 0.0f, 600.0f),
        Table::Field("mainToggleLockRefreshInterval", &ButtonHighlightManager::mainToggleLockRefreshInterval, 0.01f,
                     60.0f),
        Table::Field("fadeDuration", &ButtonHighlightManager::fadeDuration, 0.0f, 60.0f),
    };
    MyGame::ApplyTuning(data, table, *bar, "bar.");
    // Given, the list replaces the code's even when empty.
    if (data.Has("bar.stageOneAdditionalHardDisablePanelIndices")) {
        bar->stageOneAdditionalHardDisablePanelIndices.clear();
        bar->stageOneAdditionalHardDisablePanelIndices =
            data.Numbers<int>("bar.stageOneAdditionalHardDisablePanelIndices", 0, 6);
    }

    // A tall screen covers the pickups tab (which steps aside meanwhile); the bar stays on top of everything.
    bar->HideWhileTallScreenOpen(BuildCollector(root, data, layout));
    for (size_t i = 0; i < tall.size(); ++i)
        if (tall[i]) bar->mainPanelCanvasGroups[i]->transform().SetAsLastSibling();
    strip->transform().SetAsLastSibling();

    // Places of the buttons that come later, down the right edge under the top strip: the
    // first ones in the edge's column, the last ones (pets, eternal) in a second column
    // beside it, so the column ends above the milestone strip of the resting upgrade screen.
    const char* places[] = {"Options", "Quests", "Ranks", "Wheel", "Speed", "Stats", "Pets", "Eternal"};
    const float placeSize = layout.hudPlaceSize;
    const float pitch = layout.hudPitch;
    const float top = layout.hudColumnTop;
    const float edgeX = layout.hudColumnX;
    const float secondX = layout.hudSecondColumnX;
    const int edgeCount = layout.hudEdgeColumnCount;
    const int secondFirstRow = layout.hudSecondColumnFirstRow;
    for (int i = 0; i < 8; ++i) {
        auto* place = Node(std::string("HudPlace_") + places[i], root);
        place->anchorMin = place->anchorMax = {1, 1};
        place->sizeDelta = {placeSize, placeSize};
        const bool edge = i < edgeCount;
        const int row = edge ? i : secondFirstRow + (i - edgeCount);
        place->anchoredPosition = {-(edge ? edgeX : secondX), -top - pitch * static_cast<float>(row)};
        // A tall screen reaches up over the column below its top line: the buttons there
        // would sit on its tabs, slots and cards, so they step aside while one is open.
        if (place->anchoredPosition.y - placeSize * 0.5f < -tallTopInset) bar->HideWhileTallScreenOpen(place->gameObject());
    }

    camera->gameObject()->SetActive(true);
    barObject->SetActive(true);
});

}  // namespace
