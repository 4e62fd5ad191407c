/*
 * Replaces the scene panel's fixed upgrade rows with a scrolling list built in code. A startup
 * hook creates an installer object whose routine looks for the panel once a frame, converts it,
 * waits a frame, wires the labels again, refreshes the buttons and destroys itself. Install must
 * read the icon and coin sprites from the old rows before it removes them. The map of labels by
 * type links the steps, ending in WireStatTexts, which hands them to the archer and the castle.
 */
#include "progression/UpgradePanelRuntimeInstaller.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/physics/LayerMask.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GraphicEffect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/ScrollView.h"
#include "progression/UpgradeButton.h"
#include "progression/UpgradeManager.h"
#include "progression/UpgradePanelList.h"
#include "progression/UpgradeRowFeedback.h"
#include "progression/UpgradeRowView.h"
#include "state/UpgradeStatsTarget.h"

// The object name serves both to find an old fixed row and to remove it. The order here is the
// order of the new rows on screen.
const std::array<UpgradePanelRuntimeInstaller::RowSpec, 7> UpgradePanelRuntimeInstaller::Rows = {{
    {UpgradeType::Attack, "Attack", "ATTACK"},
    {UpgradeType::AttackSpeed, "AttackSpeed", "ATTACK SPEED"},
    {UpgradeType::Health, "Health", "HEALTH"},
    {UpgradeType::HealthRegen, "HealthRegen", "HEALTH REGEN"},
    {UpgradeType::CriticalChance, "CriticalChance", "CRITICAL CHANCE"},
    {UpgradeType::CriticalDamage, "CriticalDamage", "CRITICAL DAMAGE"},
    {UpgradeType::ArcherRange, "ArcherRange", "ARCHER RANGE"},
}};

namespace {

engine::StartupHook bootstrapHook(engine::StartupPhase::AfterSceneLoad, "UpgradePanelRuntimeInstaller.Bootstrap",
                                  [] { UpgradePanelRuntimeInstaller::Bootstrap(); });

constexpr engine::Color kTextColor{0.89f, 0.89f, 0.89f, 1};
// The engine's plain white box for tinted widgets.
constexpr const char* kDefaultUiSprite = "rounded_box";

engine::RectTransform* Node(const std::string& name, engine::Transform* parent) {
    auto* go = engine::GameObject::Create(name, parent);
    go->SetLayer(engine::LayerMask::NameToLayer("UI"));
    auto* rect = go->AddComponent<engine::RectTransform>();
    return rect;
}

// Images ignore the pointer unless the builder turns raycastTarget on, as it does for the
// viewport, the scrollbar, its handle and the buy button.
engine::Image* NodeImage(const std::string& name, engine::Transform* parent, engine::Color color) {
    auto* rect = Node(name, parent);
    auto* image = rect->gameObject()->AddComponent<engine::Image>();
    image->color = color;
    image->raycastTarget = false;
    return image;
}

// Labels ignore the pointer too, so a press on the cost text reaches the button beneath it.
engine::Label* Text(const std::string& name, engine::Transform* parent, std::string text, float size, bool bold) {
    auto* rect = Node(name, parent);
    auto* label = rect->gameObject()->AddComponent<engine::Label>();
    label->SetText(std::move(text));
    label->fontSize = size;
    label->bold = bold;
    label->color = kTextColor;
    label->wordWrap = false;
    label->alignment = engine::TextAnchor::MiddleLeft;
    label->raycastTarget = false;
    return label;
}

// Both anchors sit on the middle of the parent's left edge, so the position is measured from there
// and sizeDelta is the actual size.
void LeftAnchored(engine::RectTransform* r, engine::Vector2 position, engine::Vector2 size, engine::Vector2 pivot) {
    r->anchorMin = {0, 0.5f};
    r->anchorMax = {0, 0.5f};
    r->pivot = pivot;
    r->anchoredPosition = position;
    r->sizeDelta = size;
}

// Removes each direct child of that name, not just the first. It runs backwards because detaching
// a child shifts the later ones down.
void RemoveChild(engine::Transform* parent, std::string_view name) {
    for (int i = parent->childCount() - 1; i >= 0; --i) {
        engine::GameObject* child = parent->GetChild(i)->gameObject();
        if (child->name() != name) continue;
        child->SetActive(false);
        engine::Destroy(child);
        child->transform().SetParent(nullptr, false);  // gone from the layout at once
    }
}

// Looks one level deep, and passes over a child that is already destroyed but still attached.
engine::Transform* DirectChild(engine::Transform* parent, std::string_view name) {
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->GetChild(i)->gameObject()->name() == name && parent->GetChild(i)->gameObject()->IsAlive())
            return parent->GetChild(i);
    return nullptr;
}

// Is `g` below a button, counting from `stop` (exclusive) downwards?
bool UnderButton(engine::GameObject* g, engine::GameObject* stop) {
    for (engine::Transform* t = &g->transform(); t && t->gameObject() != stop; t = t->parent())
        if (t->gameObject()->GetComponent<engine::Button>()) return true;
    return false;
}

// Separates the button's own graphic from pictures placed on it, which UnderButton alone would
// count alike.
bool OnButtonItself(engine::GameObject* g) { return g->GetComponent<engine::Button>() != nullptr; }

}  // namespace

// --- finding --------------------------------------------------------------------------------

engine::Transform* UpgradePanelRuntimeInstaller::FindDeepChild(engine::Transform* root, std::string_view name) {
    // Depth first, testing the root itself before its children; a null root gives null.
    if (!root) return nullptr;
    if (root->gameObject()->name() == name) return root;
    for (int i = 0; i < root->childCount(); ++i)
        if (engine::Transform* hit = FindDeepChild(root->GetChild(i), name)) return hit;
    return nullptr;
}

namespace {
// The name alone is not enough: the object must also hold the multiplier panel as a direct child.
// One that does not is searched further down like any other.
engine::Transform* FindPanelUnder(engine::Transform* t) {
    if (t->gameObject()->name() == UpgradePanelRuntimeInstaller::PanelName &&
        DirectChild(t, UpgradePanelRuntimeInstaller::MultiplierPanelName))
        return t;
    for (int i = 0; i < t->childCount(); ++i)
        if (engine::Transform* hit = FindPanelUnder(t->GetChild(i))) return hit;
    return nullptr;
}
}  // namespace

engine::GameObject* UpgradePanelRuntimeInstaller::FindUpgradePanel() {
    for (engine::Canvas* canvas : engine::FindObjectsOfType<engine::Canvas>(true))
        if (engine::Transform* hit = FindPanelUnder(&canvas->gameObject()->transform())) return hit->gameObject();
    return nullptr;
}

// --- the routine ----------------------------------------------------------------------------

void UpgradePanelRuntimeInstaller::Bootstrap() {
    auto* go = engine::GameObject::Create("UpgradePanelRuntimeInstaller");
    // Keeps the installer and its running search alive if another scene loads before the panel is
    // found.
    engine::DontDestroyOnLoad(go);
    go->AddComponent<UpgradePanelRuntimeInstaller>();
}

void UpgradePanelRuntimeInstaller::Start() { StartRoutine(Run()); }

engine::Routine UpgradePanelRuntimeInstaller::Run() {
    engine::GameObject* panel = nullptr;
    // One search per frame up to the limit; a panel found on the first try costs no wait.
    while (attempts < MaxSearchFrames) {
        ++attempts;
        panel = FindUpgradePanel();
        if (panel) break;
        co_await engine::NextFrame{};
    }
    // The panel never turned up, so the installer removes itself without changing anything.
    if (!panel) {
        co_await engine::NextFrame{};
        engine::Destroy(gameObject());
        co_return;
    }
    // Held as Refs across the coming frame wait, because a label may be destroyed in the meantime;
    // a raw pointer would then dangle. The panel is held the same way.
    std::map<UpgradeType, engine::Ref<engine::Label>> kept;
    for (auto& [type, label] : Install(panel)) kept[type] = label;
    engine::Ref<engine::GameObject> panelRef = panel;
    co_await engine::NextFrame{};
    std::map<UpgradeType, engine::Label*> labels;
    for (auto& [type, label] : kept)
        if (label) labels[type] = label.get();
    // Install has already wired once, but WireStatTexts does nothing without a manager. This
    // second pass reaches one that woke during the wait.
    WireStatTexts(labels);
    if (panelRef) RefreshUpgradeButtons(panelRef.get());
    engine::Destroy(gameObject());
}

void UpgradePanelRuntimeInstaller::RefreshUpgradeButtons(engine::GameObject* panel) {
    for (UpgradeButton* b : panel->GetComponentsInChildren<UpgradeButton>(true)) b->UpdateUI();
}

// --- converting -----------------------------------------------------------------------------

std::map<UpgradeType, engine::Label*> UpgradePanelRuntimeInstaller::Install(engine::GameObject* panel) {
    std::map<UpgradeType, engine::Label*> labels;
    if (!panel) return labels;
    engine::Transform* root = &panel->transform();
    RemoveChild(root, "UpgradePanelScrollFrame");

    // Already converted: a scroll view and a list component are both there, so the existing rows
    // are kept and just their labels are collected and wired. With one of the two missing, the
    // panel is built anew below.
    if (DirectChild(root, ScrollViewName) && panel->GetComponent<UpgradePanelList>()) {
        for (UpgradeRowView* row : panel->GetComponentsInChildren<UpgradeRowView>(true))
            if (row->Button()) labels[row->Button()->upgradeType] = row->ValueText();
        WireStatTexts(labels);
        return labels;
    }

    std::map<UpgradeType, std::string> icons;
    std::string coin;
    // Sprite names are copied as strings, so they outlast the old rows, which are removed further
    // down.
    for (const RowSpec& spec : Rows) {
        engine::Transform* fixed = DirectChild(root, spec.ObjectName);
        if (!fixed) continue;
        for (engine::Image* image : fixed->gameObject()->GetComponentsInChildren<engine::Image>(true)) {
            engine::GameObject* g = image->gameObject();
            // The old row's own image is its background, not an icon, so it is skipped along with
            // images that have no sprite.
            if (image->spriteName.empty() || g == fixed->gameObject()) continue;
            bool underButton = UnderButton(g, fixed->gameObject());
            // The first picture outside a button becomes the row's icon.
            if (!underButton && !icons.contains(spec.Type)) icons[spec.Type] = image->spriteName;
            // The first picture on a button, but not the button's own graphic, is the coin. One is
            // enough: the sprite found in the earliest row serves all the new rows.
            if (underButton && !OnButtonItself(g) && coin.empty()) coin = image->spriteName;
        }
    }

    // Comes before the scroll view is made, because it moves the multiplier panel to the top and
    // CreateScrollView takes its place from there.
    LayOutPanel(panel);
    // Clears a scroll view left without its list component, so that two never stand in the panel.
    RemoveChild(root, ScrollViewName);
    ScrollParts parts = CreateScrollView(panel);
    for (const RowSpec& spec : Rows) RemoveChild(root, spec.ObjectName);
    // Builds a row for each spec even if its old fixed row was not found; such a row is configured
    // with an empty icon name.
    for (const RowSpec& spec : Rows) {
        UpgradeRowView* row = CreateRow(&parts.content->gameObject()->transform(), coin);
        auto it = icons.find(spec.Type);
        row->Configure(spec.Type, spec.Title, it == icons.end() ? std::string_view{} : std::string_view(it->second));
        labels[spec.Type] = row->ValueText();
    }
    engine::Canvas::ForceUpdateCanvases();
    WireStatTexts(labels);
    return labels;
}

void UpgradePanelRuntimeInstaller::WireStatTexts(const std::map<UpgradeType, engine::Label*>& labels) {
    // A type without a label is passed on as nullptr.
    auto get = [&](UpgradeType t) -> engine::Label* {
        auto it = labels.find(t);
        return it == labels.end() ? nullptr : it->second;
    };
    // The scene part hands the manager the scene's archer and castle; without a manager there is
    // nothing to wire to.
    UpgradeManager* manager = UpgradeManager::Instance;
    if (!manager) return;
    // Archer and castle are checked separately, so one is still wired when the other is missing.
    if (ArcherUpgradeStats* archer = manager->archer.get())
        archer->SetUpgradeStatTexts(get(UpgradeType::Attack), get(UpgradeType::AttackSpeed),
                                    get(UpgradeType::CriticalChance), get(UpgradeType::CriticalDamage),
                                    get(UpgradeType::ArcherRange));
    if (CastleUpgradeStats* life = manager->lifeManager.get())
        life->SetUpgradeStatTexts(get(UpgradeType::Health), get(UpgradeType::HealthRegen));
}

// --- builders -------------------------------------------------------------------------------

void UpgradePanelRuntimeInstaller::LayOutPanel(engine::GameObject* panel) {
    // Reuses a layout group that is already there, so running this again does not stack a second
    // one. Widths are set by the column, while heights are left to the children.
    auto* column = panel->GetComponent<engine::VerticalLayoutGroup>();
    if (!column) column = panel->AddComponent<engine::VerticalLayoutGroup>();
    column->padding = {5, 5, 5, 4};
    column->spacing = 3;
    column->childAlignment = engine::TextAnchor::UpperCenter;
    column->childControlWidth = true;
    column->childForceExpandWidth = true;
    column->childControlHeight = false;
    column->childForceExpandHeight = false;
    if (engine::Transform* multiplier = DirectChild(&panel->transform(), MultiplierPanelName)) {
        auto* element = multiplier->gameObject()->GetComponent<engine::LayoutElement>();
        if (!element) element = multiplier->gameObject()->AddComponent<engine::LayoutElement>();
        // Brings the multiplier panel into the column's layout; equal minimum and preferred
        // heights ask for 15 units.
        element->ignoreLayout = false;
        element->minHeight = 15;
        element->preferredHeight = 15;
        element->flexibleWidth = 1;
        multiplier->SetAsFirstSibling();
    }
}

UpgradePanelRuntimeInstaller::ScrollParts UpgradePanelRuntimeInstaller::CreateScrollView(engine::GameObject* panel) {
    engine::Transform* root = &panel->transform();
    engine::Image* frame = NodeImage(ScrollViewName, root, {0, 0, 0, 0});
    engine::GameObject* viewObject = frame->gameObject();
    // A new child is added last, so it is moved to directly below the multiplier panel: with that
    // at index 0, the view goes to 1.
    if (engine::Transform* multiplier = DirectChild(root, MultiplierPanelName))
        viewObject->transform().SetSiblingIndex(multiplier->GetSiblingIndex() + 1);
    auto* viewRect = engine::RectTransform::Of(viewObject);
    // The panel's column does not set heights, so the height given here has to agree with the
    // preferred 90 below.
    viewRect->sizeDelta = {134, 90};
    auto* element = viewObject->AddComponent<engine::LayoutElement>();
    element->minHeight = 76;
    element->preferredHeight = 90;
    element->flexibleWidth = 1;
    auto* scroll = viewObject->AddComponent<engine::ScrollView>();
    scroll->horizontal = false;
    scroll->vertical = true;
    scroll->movementType = engine::ScrollView::MovementType::Clamped;
    scroll->inertia = true;
    scroll->decelerationRate = 0.12f;
    scroll->scrollSensitivity = 10;

    // Almost invisible, but it takes the pointer: the row backgrounds do not, so a drag that
    // starts on a row or in a gap still has something to hit.
    engine::Image* viewportImage = NodeImage("Viewport", &viewObject->transform(), {0, 0, 0, 0.001f});
    viewportImage->raycastTarget = true;
    auto* viewport = engine::RectTransform::Of(viewportImage->gameObject());
    // Leaves 4 units free on the right for the scrollbar, which is 2.8 wide and sits 1 from the
    // edge, so it ends 3.8 in.
    viewport->StretchToParent({0, 0}, {-4, 0});
    viewportImage->gameObject()->AddComponent<engine::RectMask>();

    auto* content = Node("Content", &viewport->gameObject()->transform());
    // Anchored and pivoted at the top, so the content grows downwards as its height increases.
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    content->anchoredPosition = {0, 0};
    content->sizeDelta = {0, 0};
    auto* list = content->gameObject()->AddComponent<engine::VerticalLayoutGroup>();
    list->padding = {4, 8, 0, 2};
    list->spacing = 3;
    list->childAlignment = engine::TextAnchor::UpperCenter;
    list->childControlWidth = true;
    // Here the list does set the heights, from each row's LayoutElement. Seven rows of 22 with six
    // gaps of 3 make 172 before padding, well over the 90 high view, hence the scrolling.
    list->childControlHeight = true;
    list->childForceExpandWidth = true;
    list->childForceExpandHeight = false;
    // Sets the content's height from its rows; the width stays with the anchors, which follow the
    // viewport.
    auto* fitter = content->gameObject()->AddComponent<engine::ContentSizeFitter>();
    fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    fitter->horizontalFit = engine::ContentSizeFitter::FitMode::Unconstrained;
    scroll->SetViewport(viewport);
    scroll->SetContent(content);

    engine::Image* barImage = NodeImage("VerticalScrollbar", &viewObject->transform(), {1, 1, 1, 0.12f});
    barImage->raycastTarget = true;
    auto* barRect = engine::RectTransform::Of(barImage->gameObject());
    barRect->anchorMin = {1, 0};
    barRect->anchorMax = {1, 1};
    barRect->pivot = {1, 0.5f};
    barRect->anchoredPosition = {-1, 0};
    // The anchors span the full height, so -4 means 4 shorter than the view: 86 for a height of
    // 90.
    barRect->sizeDelta = {2.8f, -4};
    auto* area = Node("Sliding Area", &barRect->gameObject()->transform());
    area->StretchToParent({0, 1}, {0, -1});
    engine::Image* handleImage = NodeImage("Handle", &area->gameObject()->transform(), {1, 0.76f, 0.14f, 0.9f});
    handleImage->raycastTarget = true;
    auto* handle = engine::RectTransform::Of(handleImage->gameObject());
    handle->StretchToParent();
    auto* bar = barImage->gameObject()->AddComponent<engine::Scrollbar>();
    bar->direction = engine::Scrollbar::Direction::BottomToTop;
    bar->transition = engine::SelectableTransition::ColorTint;
    // The colour tint goes to the handle, so the track behind it keeps its faint white.
    bar->SetTargetGraphic(handleImage);
    bar->SetHandleRect(handle);
    bar->SetSize(0.45f);
    scroll->SetVerticalScrollbar(bar);

    // pivotY is both anchor and pivot: 1 pins the strip to the top edge, 0 to the bottom. The
    // strips are made after the viewport, so they draw over the rows, and they let the pointer
    // through.
    auto fade = [&](const char* name, float pivotY, float alpha) {
        engine::Image* image = NodeImage(name, &viewObject->transform(), {0, 0, 0, alpha});
        auto* r = engine::RectTransform::Of(image->gameObject());
        r->anchorMin = {0, pivotY};
        r->anchorMax = {1, pivotY};
        r->pivot = {0.5f, pivotY};
        r->anchoredPosition = {0, 0};
        r->sizeDelta = {-4, 5};
    };
    fade("TopScrollFade", 1, 0.28f);
    fade("BottomScrollFade", 0, 0.18f);
    return {scroll, content};
}

// Builds the nodes with placeholder texts and joins them up; the caller must still call Configure
// to give the row its type, title and icon.
UpgradeRowView* UpgradePanelRuntimeInstaller::CreateRow(engine::Transform* parent, std::string_view coinSprite) {
    engine::Image* background = NodeImage("UpgradeRowView", parent, {0.035f, 0.052f, 0.06f, 0.94f});
    engine::GameObject* row = background->gameObject();
    auto* rowRect = engine::RectTransform::Of(row);
    rowRect->anchorMin = {0, 0.5f};
    rowRect->anchorMax = {1, 0.5f};
    rowRect->sizeDelta = {0, 19};
    // The list controls row heights, so the 22 asked for here counts, not the 19 in sizeDelta.
    auto* element = row->AddComponent<engine::LayoutElement>();
    element->minHeight = 22;
    element->preferredHeight = 22;
    element->flexibleWidth = 1;
    auto* view = row->AddComponent<UpgradeRowView>();
    engine::Transform* t = &row->transform();

    engine::Image* icon = NodeImage("Icon", t, {0.92f, 0.94f, 0.94f, 1});
    icon->preserveAspect = true;
    // Centred at 12 and 15.75 wide, the icon ends at 19.875, clear of the texts that start at 24.
    LeftAnchored(engine::RectTransform::Of(icon->gameObject()), {12, 0}, {15.75f, 15.75f}, {0.5f, 0.5f});

    engine::Label* title = Text("TitleText", t, "", 4.6f, true);
    // The title is centred 3.3 above the row's middle and the value 4.1 below it. With heights 7
    // and 6 they span -0.2 to 6.8 and -7.1 to -1.1, so they do not overlap.
    LeftAnchored(engine::RectTransform::Of(title->gameObject()), {24, 3.3f}, {54, 7}, {0, 0.5f});
    engine::Label* value = Text("ValueText", t, "", 4.2f, true);
    LeftAnchored(engine::RectTransform::Of(value->gameObject()), {24, -4.1f}, {54, 6}, {0, 0.5f});
    // The level shares the value's line, right of it: in our font a centred level would run into
    // long titles ("CRITICAL DAMAGE") and "Level: 12\nMAX" into the buy button.
    engine::Label* level = Text("LevelText", t, "Level: 0\nMax: 10000", 3.2f, true);
    level->lineSpacing = 0.9f;
    auto* levelRect = engine::RectTransform::Of(level->gameObject());
    // Anchored at 56% of the row's width, so the level shifts with the row's width while the title
    // and value keep their distance from the left.
    levelRect->anchorMin = levelRect->anchorMax = {0.56f, 0.5f};
    levelRect->pivot = {0, 0.5f};
    levelRect->anchoredPosition = {0, -3.5f};
    levelRect->sizeDelta = {22, 12};

    engine::Image* buttonImage = NodeImage("UpgradeButton", t, LegacyButtonNormalColor);
    buttonImage->spriteName = kDefaultUiSprite;
    buttonImage->raycastTarget = true;
    engine::GameObject* buttonObject = buttonImage->gameObject();
    auto* buttonRect = engine::RectTransform::Of(buttonObject);
    // Pinned to the right edge, so the button stays there whatever width the list gives the row.
    buttonRect->anchorMin = buttonRect->anchorMax = {1, 0.5f};
    buttonRect->pivot = {1, 0.5f};
    buttonRect->anchoredPosition = {-4.2f, 0};
    buttonRect->sizeDelta = {30, 12};
    auto* outline = buttonObject->AddComponent<engine::Outline>();
    outline->effectColor = {1, 0.79f, 0.26f, 0.55f};
    outline->effectDistance = {0.35f, -0.35f};
    auto* button = buttonObject->AddComponent<engine::Button>();
    button->SetTargetGraphic(buttonImage);
    // The tint multiplies the image colour, which already is the button's gold.
    buttonImage->color = engine::Color::White();
    button->colors.normalColor = LegacyButtonNormalColor;
    button->colors.highlightedColor = LegacyButtonHighlightedColor;
    button->colors.pressedColor = LegacyButtonPressedColor;
    button->colors.selectedColor = LegacyButtonHighlightedColor;
    button->colors.disabledColor = LegacyButtonDisabledColor;
    button->colors.colorMultiplier = 1;
    button->colors.fadeDuration = 0.1f;
    auto* upgradeButton = buttonObject->AddComponent<UpgradeButton>();

    engine::Image* coinIcon = NodeImage("CoinIcon", &buttonObject->transform(), engine::Color::White());
    coinIcon->spriteName = std::string(coinSprite);
    coinIcon->preserveAspect = true;
    LeftAnchored(engine::RectTransform::Of(coinIcon->gameObject()), {3.2f, 0}, {4.1f, 4.1f}, {0.5f, 0.5f});
    // Without a coin sprite the node is hidden, since an image with no sprite would show as a
    // plain box.
    coinIcon->gameObject()->SetActive(!coinSprite.empty());

    engine::Label* cost = Text("CostText", &buttonObject->transform(), "", 4.2f, true);
    cost->alignment = engine::TextAnchor::MiddleCenter;
    // Long prices shrink to fit, from 4.2 down to 2.2.
    cost->autoSize = true;
    cost->fontSizeMin = 2.2f;
    cost->fontSizeMax = 4.2f;
    auto* costRect = engine::RectTransform::Of(cost->gameObject());
    costRect->StretchToParent();
    // Makes room for the coin, which ends 5.25 from the button's left edge: on a 30 wide button,
    // with a centred pivot, the text is 24.5 wide and starts at 5.75.
    costRect->anchoredPosition = {3, 0};
    costRect->sizeDelta = {-5.5f, -1.2f};

    auto* feedback = row->AddComponent<UpgradeRowFeedback>();
    // View and button need each other, so the links are set both ways once all the parts exist.
    // This has to be done before the caller configures the row and asks it for its value label.
    view->SetReferences(icon, title, value, cost, level, upgradeButton, feedback);
    upgradeButton->rowView = view;
    upgradeButton->button = button;
    return view;
}
