// The pet screen's widgets: the slots, the auto-fusion button, the list and the preview
// panel in one column, the detail panel with its stat roll panel inside the preview, and
// the fusion panel kept hidden. Generated shapes stand in for art.
#include <string>

#include "app/ui/IconShapes.h"
#include "app/ui/PingSignal.h"
#include "app/ui/UiBoxes.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiFactory.h"
#include "pets/PetBondBreakpointProgressView.h"
#include "pets/PetDetailPanel.h"
#include "pets/PetFusionPanel.h"
#include "pets/PetListItemView.h"
#include "pets/PetListView.h"
#include "pets/PetManagerBody.h"
#include "pets/PetScreen.h"
#include "pets/PetScreenController.h"
#include "pets/PetSlotView.h"
#include "pets/PetStatRollPanel.h"

namespace {

using engine::Color;
using engine::Transform;
using UiBoxes::Box;
using UiBoxes::Fill;
using UiBoxes::MakeButton;
using UiBoxes::Text;

constexpr Color kCard{0.13f, 0.12f, 0.2f, 1};
constexpr Color kRow{0.09f, 0.08f, 0.14f, 1};
constexpr Color kDim{0.62f, 0.6f, 0.68f, 1};
constexpr Color kGold{0.98f, 0.76f, 0.25f, 1};
constexpr Color kButton{0.36f, 0.22f, 0.62f, 1};
constexpr Color kEquip{0.18f, 0.55f, 0.35f, 1};

// The early return makes this run once per process however often the screen is built. It has to
// run before the slots and stat rows are made, since both name "PetSlotLock" for their lock icons.
void RegisterLockSprite() {
    if (engine::SpriteRegistry::Has("PetSlotLock")) return;
    engine::ShapeSpec spec;
    spec.width = spec.height = 48;
    engine::ShapePart shackle = IconShapes::Part(engine::ShapePart::Kind::Ring, {0.25f, 0.45f, 0.5f, 0.5f}, Color::White());
    shackle.thickness = 0.3f;
    engine::ShapePart body = IconShapes::Part(engine::ShapePart::Kind::Box, {0.15f, 0.08f, 0.7f, 0.5f}, Color::White());
    body.corner = 0.2f;
    spec.Add(shackle).Add(body);
    engine::SpriteRegistry::RegisterGenerated("PetSlotLock", spec);
}

// The bond bar: a track with its fill, and a marker template the bar copies per breakpoint.
PetBondBreakpointProgressView* BuildBondBar(Transform* parent, float x, float y, float width) {
    engine::RectTransform* root = Box("BondBar", parent, x, y, width, 12);
    // The bar stays off while its parts are made, so the progress view does not wake before its
    // fill image, marker container and template are assigned. The last step turns it on again.
    root->gameObject()->SetActive(false);
    Fill(root, Color{0.06f, 0.05f, 0.1f, 1}, false, "rounded_box");
    auto* bar = root->gameObject()->AddComponent<PetBondBreakpointProgressView>();
    engine::RectTransform* fill = engine::UiFactory::CreateNode("Fill", &root->transform());
    fill->StretchToParent();
    engine::Image* fillImage = Fill(fill, Color{0.95f, 0.7f, 0.3f, 1}, false);
    // A horizontally filled image shows progress through its fill amount, so the rect can stay
    // stretched over the whole track.
    fillImage->type = engine::Image::Type::Filled;
    fillImage->fillMethod = engine::Image::FillMethod::Horizontal;
    bar->fillImage = fillImage;
    engine::RectTransform* markers = engine::UiFactory::CreateNode("Markers", &root->transform());
    markers->StretchToParent();
    bar->markerContainer = markers;
    // The template is itself a child of markerContainer, so code that clears out all of that
    // container's children would take the template with them.
    engine::RectTransform* marker = engine::UiFactory::CreateNode("MarkerTemplate", &markers->transform());
    marker->sizeDelta = {18, 18};
    auto* view = marker->gameObject()->AddComponent<PetBondBreakpointMarkerView>();
    view->markerIcon = Fill(marker, Color::White(), true, "rounded_box");
    engine::Label* label = Text("Bonus", &marker->transform(), "", 18, 0, 0, 80, 22);
    engine::RectTransform* labelRect = label->rectTransform();
    // Collapsing the anchors and the pivot to the middle turns the label's position into an offset
    // from the marker's centre.
    labelRect->anchorMin = labelRect->anchorMax = labelRect->pivot = {0.5f, 0.5f};
    view->bonusLabelTransform = labelRect;
    view->bonusLabel = label;
    bar->markerTemplate = view;
    root->gameObject()->SetActive(true);
    return bar;
}

// Three slots, a fuse and a close button; hidden.
PetFusionPanel* BuildFusionPanel(Transform* parent) {
    engine::RectTransform* root = Box("PetFusionPanel", parent, 0, 0, 600, 320);
    // Box placed the panel by its own convention. With anchors and pivot moved to the middle, the
    // position is set again to zero, which centres the panel in a parent of whatever size.
    root->anchorMin = root->anchorMax = root->pivot = {0.5f, 0.5f};
    root->anchoredPosition = {0, 0};
    // Unlike the other panels built here, this one is not switched back on at the end. It stays
    // asleep when the whole screen is woken once, and its parts are all assigned by the time
    // something shows it.
    root->gameObject()->SetActive(false);
    Fill(root, kCard, true, "rounded_box");
    auto* panel = root->gameObject()->AddComponent<PetFusionPanel>();
    for (int i = 0; i < 3; ++i) {
        // The slots start at x 30, 220 and 410. The last one ends at 570, which leaves the same
        // margin of 30 on the right of the 600 wide panel as on the left.
        engine::Button* b = MakeButton("FusionSlot" + std::to_string(i), &root->transform(), "", 20,
                                       30 + static_cast<float>(i) * 190, 30, 160, 160, Color{0.09f, 0.08f, 0.14f, 1});
        // The slot view is added to a button that is off, so its fields are filled in before it
        // can wake.
        b->gameObject()->SetActive(false);
        auto* slot = b->gameObject()->AddComponent<PetFusionSlotView>();
        slot->slotButton = b;
        slot->emptyStateRoot = Text("Empty", &b->transform(), "+", 60, 0, 0, 160, 160, engine::TextAnchor::MiddleCenter, kDim)
                                   ->gameObject();
        engine::RectTransform* filled = Box("Filled", &b->transform(), 0, 0, 160, 160);
        slot->filledStateRoot = filled->gameObject();
        slot->icon = Fill(Box("Icon", &filled->transform(), 20, 10, 120, 120), Color::White(), false);
        b->gameObject()->SetActive(true);
        panel->slots.emplace_back(slot);
    }
    // The two buttons span 30 to 280 and 320 to 570, in line with the outer edges of the slot row.
    panel->fuseButton = MakeButton("FusionFuse", &root->transform(), "FUSE", 28, 30, 220, 250, 70, kEquip);
    panel->closeButton = MakeButton("FusionClose", &root->transform(), "CLOSE", 28, 320, 220, 250, 70);
    return panel;
}


// Call this under an inactive parent. PetSlotView subscribes to slotButton in Awake, and the field
// is assigned only after the component is added; a view that woke at once would find no button and
// miss its clicks. Children are made from back to front: highlight, icon, locked cover, ping.
PetSlotView* BuildSlot(Transform* parent, int index, float x, float y, float size) {
    engine::Button* b = MakeButton("PetSlot" + std::to_string(index), parent, "", 20, x, y, size, size, kCard);
    // The button's own empty label is not used. This has to come before the Requirement label is
    // made, because the search returns the first label it meets and would otherwise risk hiding
    // that one.
    if (auto* label = b->gameObject()->GetComponentInChildren<engine::Label>()) label->gameObject()->SetActive(false);
    Transform* t = &b->transform();
    // The glow reaches 6 units past the slot on each side, so a slot of 150 gets a glow of 162
    // that shows as a rim.
    engine::RectTransform* glow = Box("Highlight", t, -6, -6, size + 12, size + 12);
    engine::Image* highlight = Fill(glow, kGold, false, "rounded_box");
    glow->gameObject()->SetActive(false);
    engine::Image* icon = Fill(Box("Icon", t, 12, 12, size - 24, size - 24), Color::White(), false);
    icon->preserveAspect = true;
    engine::RectTransform* locked = Box("Locked", t, 0, 0, size, size);
    Fill(locked, Color{0, 0, 0, 0.55f}, false, "rounded_box");
    // The lock is centred across the slot: for a size of 150 it starts at (150 - 44) / 2 = 53. It
    // ends at y 54, just above the requirement text at 58.
    Fill(Box("Lock", &locked->transform(), (size - 44) * 0.5f, 10, 44, 44), kDim, false, "PetSlotLock");
    engine::Label* requirement = Text("Requirement", &locked->transform(), "", 17, 6, 58, size - 12, size - 64);
    // The requirement text comes from outside and can be long, so it wraps in the narrow slot and
    // may run past its box instead of being cut.
    requirement->wordWrap = true;
    requirement->overflow = engine::TextOverflow::Overflow;
    requirement->color = kDim;
    engine::GameObject* ping = PingSignal::Build(t, 28);
    if (auto* rt = engine::RectTransform::Of(ping)) rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
    auto* view = b->gameObject()->AddComponent<PetSlotView>();
    view->slotButton = b;
    view->icon = icon;
    view->lockedStateRoot = locked->gameObject();
    view->requirementLabel = requirement;
    view->selectionFeedbackImage = highlight;
    view->emptySlotPingSignal = ping;
    // An offset from the slot's centre, because the ping's anchors were just set there. For a size
    // of 150 it is 75 - 14 = 61 on both axes, and 14 is half of the 28 given to PingSignal::Build.
    // The view writes this position again at each refresh, so moving the ping object alone has no
    // lasting effect.
    view->emptySlotPingAnchoredPosition = {size * 0.5f - 14, size * 0.5f - 14};
    return view;
}

// One stat slot row: the stat on the left; for a closed slot the lock and the unlock control
// with its cost on the right.
PetStatRowView* BuildStatRow(Transform* parent, int index, float y, float width, float height) {
    engine::RectTransform* rt = Box("PetStatRow_" + std::to_string(index), parent, 0, y, width, height);
    Fill(rt, kRow, false, "rounded_box");
    auto* row = rt->gameObject()->AddComponent<PetStatRowView>();
    Transform* t = &rt->transform();
    row->statLabel = Text("Stat", t, "", 24, 16, 0, width * 0.5f, height, engine::TextAnchor::MiddleLeft);
    // The right half is split between the lock and the unlock button. For a row of 550 by 60 the
    // lock spans x 269 to 303 and the button 311 to 544, which leaves 6 units at the edge.
    row->lockedStateIcon = Fill(Box("LockIcon", t, width * 0.5f - 6, (height - 34) * 0.5f, 34, 34), kDim, true, "PetSlotLock");
    engine::Button* unlock = MakeButton("UnlockPanel", t, "", 22, width * 0.5f + 36, 5, width * 0.5f - 42, height - 10, kButton);
    // Hides the button's built-in label before Rating is added, so that the search cannot pick
    // Rating. The cost is then written to Rating alone.
    if (auto* label = unlock->gameObject()->GetComponentInChildren<engine::Label>()) label->gameObject()->SetActive(false);
    row->ratingLabel = Text("Rating", &unlock->transform(), "", 22, 6, 0, width * 0.5f - 54, height - 10);
    row->unlockPanelButton = unlock;
    return row;
}

// Positions run down from the panel's top: stone counts, rows from 52, bond bar at 370, then the
// upgrade button and its cost side by side at 440. The panel is off until the end so that it wakes
// with its labels, rows and buttons in place.
PetStatRollPanel* BuildStatRollPanel(Transform* parent, float x, float y, float width) {
    engine::RectTransform* root = Box("PetStatRollPanel", parent, x, y, width, 640);
    root->gameObject()->SetActive(false);
    auto* panel = root->gameObject()->AddComponent<PetStatRollPanel>();
    Transform* t = &root->transform();
    Fill(Box("BondingIcon", t, 0, 4, 34, 34), Color::White(), false, PetStatRollPanel::BondingStoneSpriteName);
    panel->bondingStonesLabel = Text("BondingStones", t, "", 26, 40, 0, width * 0.5f - 50, 42, engine::TextAnchor::MiddleLeft);
    Fill(Box("AwakeningIcon", t, width * 0.5f, 4, 34, 34), Color::White(), false, PetStatRollPanel::AwakeningStoneSpriteName);
    panel->awakeningStonesLabel =
        Text("AwakeningStones", t, "", 26, width * 0.5f + 40, 0, width * 0.5f - 50, 42, engine::TextAnchor::MiddleLeft);
    // Room for four rows at a pitch of 68, each 60 tall with a gap of 8. The loop below counts to
    // MaxPetStatSlots, so a change of that constant needs this height, and the bond bar's position
    // under it, changed as well.
    engine::RectTransform* rows = Box("Rows", t, 0, 52, width, 4 * 68);
    panel->rowContainer = rows;
    for (int i = 0; i < PetStatRules::MaxPetStatSlots; ++i) BuildStatRow(&rows->transform(), i, static_cast<float>(i) * 68, width, 60);
    // The template row hangs under a holder outside the screen's own tree. rowPrefab points at the
    // row and not at the holder, so a copy of it brings no extra parent along.
    engine::GameObject* rowTemplate = engine::GameObject::CreateTemplate("PetStatRowTemplate");
    rowTemplate->AddComponent<engine::RectTransform>();
    panel->rowPrefab = BuildStatRow(&rowTemplate->transform(), 0, 0, width, 60);
    panel->bondBreakpointProgressView = BuildBondBar(t, 10, 370, width - 20);
    engine::Label* label = nullptr;
    engine::Button* upgrade = MakeButton("Upgrade", t, "Upgrade", 30, 0, 440, width * 0.48f, 90, kEquip, &label);
    // The button component gets its link back to the panel while the panel is still off, so the
    // link is there when both wake.
    upgrade->gameObject()->AddComponent<PetStatRollButton>()->rollPanel = panel;
    panel->rollButton = upgrade;
    panel->rollCostLabel = Text("Cost", t, "", 26, width * 0.5f + 10, 440, width * 0.5f - 10, 90, engine::TextAnchor::MiddleLeft, kGold);
    root->gameObject()->SetActive(true);
    return panel;
}

// The root stretches to its parent, but the parts are placed from the width and height passed in,
// so these must match the size the preview really gets. For 1000 by 660 the left column is 380
// wide, and the stat roll panel takes x 430 to 980.
PetDetailPanel* BuildDetailPanel(Transform* parent, float width, float height) {
    engine::RectTransform* root = engine::UiFactory::CreateNode("PetDetailPanel", parent);
    root->StretchToParent();
    root->gameObject()->SetActive(false);
    auto* d = root->gameObject()->AddComponent<PetDetailPanel>();
    Transform* t = &root->transform();
    const float left = width * 0.38f;
    d->icon = Fill(Box("Icon", t, 20, 20, 130, 130), Color::White(), false);
    d->icon->preserveAspect = true;
    d->nameLabel = Text("Name", t, "", 32, 165, 20, left - 150, 50, engine::TextAnchor::MiddleLeft, kGold);
    d->nameLabel->bold = true;
    d->rarityLabel = Text("Rarity", t, "", 24, 165, 72, left - 150, 34, engine::TextAnchor::MiddleLeft);
    engine::RectTransform* stars = Box("Stars", t, 165, 112, left - 150, 32);
    auto* starRow = stars->gameObject()->AddComponent<engine::HorizontalLayoutGroup>();
    starRow->childAlignment = engine::TextAnchor::MiddleLeft;
    // The row neither sizes nor spreads its children, so the stars keep the 30 by 30 of the
    // template and sit packed at the left with a spacing of 2.
    starRow->childControlWidth = starRow->childControlHeight = false;
    starRow->childForceExpandWidth = starRow->childForceExpandHeight = false;
    starRow->spacing = 2;
    d->starContainer = stars;
    // The star is a template outside the tree. The panel gets it as starPrefab, next to
    // starContainer, which is the row meant to hold the copies.
    engine::GameObject* star = engine::GameObject::CreateTemplate("Star");
    star->AddComponent<engine::RectTransform>()->sizeDelta = {30, 30};
    auto* starImage = star->AddComponent<engine::Image>();
    starImage->spriteName = "starsymbol";
    starImage->raycastTarget = false;
    d->starPrefab = star;
    // The height follows from what lies below: at 660 the text box runs from 165 to 465, the
    // instruction starts at 470 and the equip button at 530.
    d->descriptionLabel = Text("Description", t, "", 22, 20, 165, left, height - 360, engine::TextAnchor::UpperLeft);
    d->descriptionLabel->wordWrap = true;
    d->descriptionLabel->overflow = engine::TextOverflow::Overflow;
    engine::Label* hint = Text("EquipInstruction", t, "Tap a slot above to place this pet.", 20, 20, height - 190, left,
                               50, engine::TextAnchor::MiddleCenter, kGold);
    hint->wordWrap = true;
    hint->gameObject()->SetActive(false);
    d->equipInstruction = hint->gameObject();
    engine::Label* equipLabel = nullptr;
    // MakeButton hands back the button's label through the last argument. It is kept in
    // equipButtonLabel so that the caption can be changed without searching for it.
    d->equipButton = MakeButton("Equip", t, PetScreenController::EquipLabel, 30, 20, height - 130, left, 90, kEquip, &equipLabel);
    d->equipButtonLabel = equipLabel;
    d->statRollPanel = BuildStatRollPanel(t, left + 50, 15, width - left - 70);
    root->gameObject()->SetActive(true);
    return d;
}

}  // namespace

// Builds the whole screen under the overlay and returns it switched off. The manager may be null:
// the screen is still built, but without the level-up button. The steps go from sprites to widgets
// to one wake at the end, and that order matters.
PetScreenController* PetScreenController::Build(engine::Transform* overlay, PetManagerBody* manager) {
    // Both registrations come first because the widgets below refer to sprites by name.
    PetScreen::RegisterSprites();
    RegisterLockSprite();
    engine::RectTransform* panel = engine::UiFactory::CreateNode("PetScreenPanel", overlay);
    panel->StretchToParent();
    // Being off keeps the whole tree below asleep, so components can be added first and have their
    // fields assigned afterwards.
    panel->gameObject()->SetActive(false);
    Fill(panel, Color{0.03f, 0.03f, 0.06f, 0.97f}, true);
    auto* screen = panel->gameObject()->AddComponent<PetScreenController>();
    screen->petManager = manager;
    engine::RectTransform* body = Box("Body", &panel->transform(), 0, 140, 1080, 1640);
    // The body hangs from the top centre, so on a wider overlay the 1080 wide column stays in the
    // middle. The new anchors change what the position means, hence it is set again as 140 down
    // from the top.
    body->anchorMin = body->anchorMax = body->pivot = {0.5f, 1};
    body->anchoredPosition = {0, -140};
    Transform* p = &body->transform();
    Text("Title", p, "MY PETS", 48, 40, 0, 500, 70, engine::TextAnchor::MiddleLeft, kGold)->bold = true;
    engine::Button* close = MakeButton("Close", p, "CLOSE", 30, 820, 4, 220, 70);
    // The handler captures a Ref and not the raw pointer, and checks it on each click, so a click
    // that arrives after the screen is gone does nothing.
    engine::Ref<PetScreenController> ref = screen;
    screen->closeClick_ = close->onClick.Subscribe([ref] {
        if (PetScreenController* s = ref.get()) s->HidePanel();
    });

    // Four slots start at x 40, 210, 380 and 550, and the last ends at 700, before the buttons at
    // 740. A fifth would start at 720 and run into them, so raising MaxPetStatSlots means laying
    // this row out again.
    for (int i = 0; i < PetStatRules::MaxPetStatSlots; ++i)
        screen->slotViews.emplace_back(BuildSlot(p, i, 40 + static_cast<float>(i) * 170, 96, 150));
    engine::Button* fuse = MakeButton("AutoFusion", p, "Auto-Fusion", 30, 740, 96, 300, 78, kButton);
    screen->fusionButton = fuse;
    screen->fusionButtonPingSignal = PingSignal::Build(&fuse->transform(), 30);
    // Pets whose summon bar is full go up a level (the manager binds it when it starts).
    if (manager) manager->links.SetUpgradeButton(MakeButton("PetLevelUp", p, "Level Up", 30, 740, 182, 300, 78, kEquip));

    // The list and the preview share the column: the list takes what the preview leaves.
    engine::RectTransform* column = Box("PetScreenColumn", p, 40, 270, 1000, 1360);
    auto* layout = column->gameObject()->AddComponent<engine::VerticalLayoutGroup>();
    // Only the top and bottom padding change. Together with the spacing they take 10 + 10 + 20 =
    // 40 of the column's height, the same 40 that is subtracted for the detail panel below.
    layout->padding = {layout->padding.left, layout->padding.right, 10, 10};
    layout->spacing = 20;
    layout->childControlWidth = layout->childForceExpandWidth = true;
    engine::ScrollView* scroll = engine::UiFactory::CreateScrollView("PetList", &column->transform());
    scroll->horizontal = false;
    // A minimum of zero lets the layout shrink the list as far as it must when the preview opens.
    scroll->gameObject()->AddComponent<engine::LayoutElement>()->minHeight = 0;
    engine::RectTransform* content = scroll->content();
    auto* grid = content->gameObject()->AddComponent<engine::GridLayoutGroup>();
    grid->cellSize = {156, 200};
    grid->spacing = {12, 12};
    // Six columns fill the width: 6 * 156 + 5 * 12 = 996 of the column's 1000. A wider cell or gap
    // needs fewer columns.
    grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 6;
    // The content grows with the number of grid rows, which gives the scroll view its range.
    // Without the fitter its height would not follow the cards.
    content->gameObject()->AddComponent<engine::ContentSizeFitter>()->verticalFit =
        engine::ContentSizeFitter::FitMode::PreferredSize;
    auto* list = scroll->gameObject()->AddComponent<PetListView>();
    list->contentRoot = content;
    // The card is built at the grid's cell size; keep the two pairs of numbers equal.
    engine::GameObject* card = PetScreen::BuildCardTemplate("PetListCard", 156, 200);
    list->itemPrefab = card->GetComponent<PetListItemView>();
    screen->petListView = list;

    engine::RectTransform* preview = engine::UiFactory::CreateNode("PreviewPanel", &column->transform());
    Fill(preview, kCard, true, "rounded_box");
    // The detail panel's parts have fixed places, so the mask cuts off what sticks out whenever
    // the preview is smaller than they need.
    preview->gameObject()->AddComponent<engine::RectMask>();
    screen->previewPanel = preview->gameObject();
    // Half of the height left after padding and spacing: (1360 - 40) / 2 = 660, the share of the
    // preview when it and the list split the column evenly.
    screen->detailPanel = BuildDetailPanel(&preview->transform(), 1000, (1360 - 40) * 0.5f);
    // The fusion panel is a child of the screen's root, not of the column, so the layout group
    // does not move it. Being made after the body, it is drawn over it.
    screen->fusionPanel = BuildFusionPanel(&panel->transform());

    // This must stay after the last assignment above, because the components read their fields as
    // they wake. The slot views, for one, subscribe to their buttons here.
    panel->gameObject()->SetActive(true);  // wakes: numbers the slots and closes the preview
    panel->gameObject()->SetActive(false);
    return screen;
}
