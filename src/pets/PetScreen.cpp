/*
 * Builds the pets' part of the summon frame in code and keeps its texts and slot icons in step
 * with the manager. Build creates the widgets, the collection screen's controller and the results
 * panel, which it hands to the manager's show object. While enabled, the screen listens to the
 * manager's events, and each one leads to the same full Refresh. Taps go the other way, to the
 * controller. Click subscriptions sit in subs_ and outlast a disable; those on the manager sit in
 * managerSubs_ and are renewed at every enable.
 */
#include "pets/PetScreen.h"

#include <algorithm>

#include "app/pools/PooledId.h"
#include "app/ui/CardReveal.h"
#include "app/ui/IconShapes.h"
#include "app/ui/PingSignal.h"
#include "app/ui/UiBoxes.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Slider.h"
#include "pets/DrawPetButton.h"
#include "pets/PetListItemView.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "pets/PetCatalog.h"
#include "pets/PetManagerBody.h"
#include "pets/PetScreenController.h"
#include "pets/PetStatRatingUtility.h"

namespace {

using engine::Color;
using engine::Transform;

constexpr Color kCard{0.13f, 0.12f, 0.2f, 1};
constexpr Color kDim{0.62f, 0.6f, 0.68f, 1};
constexpr Color kGold{0.98f, 0.76f, 0.25f, 1};
constexpr Color kButton{0.36f, 0.22f, 0.62f, 1};
constexpr Color kEquip{0.18f, 0.55f, 0.35f, 1};

using UiBoxes::Box;
using UiBoxes::Fill;
using UiBoxes::MakeButton;
using UiBoxes::SetText;
using UiBoxes::Text;


}  // namespace

// Draws the generated sprites the cards name. Each is registered only if its name is still free,
// so repeated calls cost little and a sprite already registered under that name stays.
void PetScreen::RegisterSprites() {
    using engine::ShapePart;
    using engine::ShapeSpec;
    using IconShapes::Poly;
    if (!engine::SpriteRegistry::Has("starsymbol")) {
        ShapeSpec spec;
        // Four overlapping triangles give the star its five points: the top spike, one wide
        // triangle for both side points, and two legs. Coordinates are fractions of the sprite
        // with y upwards.
        spec.width = spec.height = 48;
        spec.Add(Poly({{0.5f, 0.95f}, {0.62f, 0.62f}, {0.38f, 0.62f}}, Color::White()))
            .Add(Poly({{0.05f, 0.62f}, {0.95f, 0.62f}, {0.5f, 0.36f}}, Color::White()))
            .Add(Poly({{0.5f, 0.36f}, {0.82f, 0.05f}, {0.62f, 0.5f}}, Color::White()))
            .Add(Poly({{0.5f, 0.36f}, {0.18f, 0.05f}, {0.38f, 0.5f}}, Color::White()));
        engine::SpriteRegistry::RegisterGenerated("starsymbol", spec);
    }
    if (!engine::SpriteRegistry::Has("BondingStoneSymbol")) {
        ShapeSpec spec;
        spec.width = spec.height = 64;
        spec.Add(Poly({{0.5f, 0.94f}, {0.86f, 0.62f}, {0.7f, 0.08f}, {0.3f, 0.08f}, {0.14f, 0.62f}},
                      Color{0.35f, 0.78f, 0.95f, 1}))
            .Add(Poly({{0.5f, 0.8f}, {0.7f, 0.6f}, {0.5f, 0.3f}, {0.3f, 0.6f}}, Color{0.8f, 0.96f, 1, 1}));
        engine::SpriteRegistry::RegisterGenerated("BondingStoneSymbol", spec.Outlined(Color{0.05f, 0.1f, 0.2f, 1}, 2));
    }
    if (!engine::SpriteRegistry::Has("AwakeningSoulPowerIcon")) {
        ShapeSpec spec;
        spec.width = spec.height = 64;
        spec.Add(IconShapes::Part(ShapePart::Kind::SoftEllipse, {0.05f, 0.05f, 0.9f, 0.9f}, Color{0.95f, 0.45f, 0.95f, 0.8f}))
            .Add(Poly({{0.5f, 0.92f}, {0.74f, 0.5f}, {0.5f, 0.1f}, {0.26f, 0.5f}}, Color{1, 0.85f, 1, 1}));
        engine::SpriteRegistry::RegisterGenerated("AwakeningSoulPowerIcon", spec);
    }
    if (!engine::SpriteRegistry::Has("PetCardGlow"))
        engine::SpriteRegistry::RegisterGenerated("PetCardGlow", ShapeSpec::SoftCircle(Color::White(), 64));
}

// Builds a pet card of any size as a template and wires its parts into the PetListItemView. Most
// measures are shares of width and height, so text and icon scale with the card. The worked
// numbers below are for the 180 x 240 card of the results panel.
engine::GameObject* PetScreen::BuildCardTemplate(const std::string& name, float width, float height) {
    RegisterSprites();
    engine::GameObject* t = engine::GameObject::CreateTemplate(name);
    auto* rootRect = t->AddComponent<engine::RectTransform>();
    rootRect->sizeDelta = {width, height};
    auto* card = t->AddComponent<PetListItemView>();
    card->group = t->AddComponent<engine::PanelGroup>();
    // An almost transparent image over the whole card gives the button a target graphic without
    // being seen.
    engine::Image* hit = Fill(rootRect, Color{0, 0, 0, 0.001f}, true);
    auto* button = t->AddComponent<engine::Button>();
    button->SetTargetGraphic(hit);
    card->selectButton = button;
    auto* reveal = t->AddComponent<CardReveal>();
    card->reveal = reveal;

    // The reveal moves the content; the result list's entrance and focus move the card.
    engine::RectTransform* content = engine::UiFactory::CreateNode("Content", &t->transform());
    content->StretchToParent();
    reveal->rootRect = content;
    Transform* c = &content->transform();
    engine::RectTransform* glow = engine::UiFactory::CreateNode("Glow", c);
    // Reaches past the card on all sides, by 180 * 0.16 = 28.8 across and 240 * 0.12 = 28.8 up and
    // down, so the glow shows around the frame. It is created first to lie beneath the rest.
    glow->StretchToParent({-width * 0.16f, -height * 0.12f}, {width * 0.16f, height * 0.12f});
    card->glowImage = Fill(glow, Color::White(), false, "PetCardGlow");
    engine::RectTransform* frame = engine::UiFactory::CreateNode("Frame", c);
    frame->StretchToParent();
    card->rarityColorImage = Fill(frame, Color::White(), false, "rounded_box");
    engine::RectTransform* base = engine::UiFactory::CreateNode("Base", c);
    // The inset of 5 leaves a rim of the frame visible, and that rim is what shows the rarity
    // colour.
    base->StretchToParent({5, 5}, {-5, -5});
    Fill(base, kCard, false, "rounded_box");
    engine::RectTransform* sheet = engine::UiFactory::CreateNode("Sheet", c);
    sheet->StretchToParent({5, 5}, {-5, -5});
    card->selectionBackground = Fill(sheet, card->normalColor, false, "rounded_box");

    // The smaller limit wins: min(180 - 36, 240 * 0.46) = min(144, 110.4) = 110.4, which leaves
    // 34.8 on either side. On a narrow card the width decides instead.
    const float iconSize = std::min(width - 36, height * 0.46f);
    card->icon = Fill(Box("Icon", c, (width - iconSize) * 0.5f, 10, iconSize, iconSize), Color::White(), false);
    card->icon->preserveAspect = true;
    // The row overlaps the icon's foot: it starts at 12 + 110.4 - 21.6 = 100.8, while the icon
    // ends at 120.4.
    engine::RectTransform* stars = Box("Stars", c, 6, 12 + iconSize - height * 0.09f, width - 12, height * 0.09f);
    auto* row = stars->gameObject()->AddComponent<engine::HorizontalLayoutGroup>();
    row->childAlignment = engine::TextAnchor::MiddleCenter;
    // The layout neither sizes nor stretches the stars, so they keep the size set on their
    // template, 240 * 0.085 = 20.4, and stay packed in the middle.
    row->childControlWidth = row->childControlHeight = false;
    row->childForceExpandWidth = row->childForceExpandHeight = false;
    row->spacing = 1;
    card->starContainer = stars;
    // The star is a template of its own, held by the card beside the still empty row.
    engine::GameObject* star = engine::GameObject::CreateTemplate("Star");
    star->AddComponent<engine::RectTransform>()->sizeDelta = {height * 0.085f, height * 0.085f};
    auto* starImage = star->AddComponent<engine::Image>();
    starImage->spriteName = "starsymbol";
    starImage->raycastTarget = false;
    card->starPrefab = star;

    // Texts stack downwards from below the icon: rarity at 124.4, name from 144.8 to 192.8, then
    // the level line at 240 - 44 = 196. Changing the icon's share of the height moves the first
    // two but not the level line.
    const float y = 14 + iconSize;
    card->rarityLabel = Text("Rarity", c, "", height * 0.07f, 4, y, width - 8, height * 0.09f);
    card->nameLabel = Text("Name", c, "", height * 0.08f, 4, y + height * 0.085f, width - 8, height * 0.2f);
    card->nameLabel->wordWrap = true;
    card->nameLabel->overflow = engine::TextOverflow::Overflow;
    card->nameLabel->bold = true;
    card->levelLabel = Text("Level", c, "", height * 0.07f, 10, height - 44, width * 0.55f, 24,
                            engine::TextAnchor::MiddleLeft, kGold);
    // The box shares part of its width with the level's, 71 to 109, which works because one text
    // is left-aligned and the other right-aligned. Its right edge is width - 10 at any width.
    card->progressLabel = Text("Progress", c, "", height * 0.065f, width * 0.45f - 10, height - 44, width * 0.55f, 24,
                               engine::TextAnchor::MiddleRight, kDim);
    card->bondingStoneAmountLabel = Text("BondAmount", c, "", 18, 0, 0, 10, 10);
    engine::Slider* bar = engine::UiFactory::CreateSlider("ProgressSlider", c);
    engine::RectTransform* barRect = engine::RectTransform::Of(bar->gameObject());
    barRect->anchorMin = barRect->anchorMax = {0.5f, 0};
    barRect->pivot = {0.5f, 0};
    barRect->anchoredPosition = {0, 10};
    barRect->sizeDelta = {width - 24, 12};
    // The bar only displays progress. It takes no input, and its graphics ignore raycasts so that
    // a tap on it still counts as a tap on the card.
    bar->interactable = false;
    for (engine::Graphic* g : bar->gameObject()->GetComponentsInChildren<engine::Graphic>(true)) g->raycastTarget = false;
    card->progressSlider = bar;

    engine::RectTransform* badge = Box("NewBadge", c, 4, 4, width * 0.42f, height * 0.1f);
    Fill(badge, Color{0.9f, 0.22f, 0.25f, 1}, false);
    Text("Text", &badge->transform(), "NEW", height * 0.065f, 0, 0, width * 0.42f, height * 0.1f)->bold = true;
    card->newIndicatorObject = badge->gameObject();
    badge->gameObject()->SetActive(false);
    engine::RectTransform* avail = Box("FusionAvailable", c, width - 30, 4, 26, 26);
    Fill(avail, Color{0.3f, 0.8f, 0.4f, 1}, false, "rounded_box");
    card->fusionAvailableIndicator = avail->gameObject();
    engine::RectTransform* marked = Box("FusionSelected", c, 0, 0, width, height);
    Fill(marked, Color{0.3f, 0.9f, 0.45f, 0.25f}, false, "rounded_box");
    card->fusionSelectedIndicator = marked->gameObject();
    engine::RectTransform* disabled = Box("FusionDisabled", c, 0, 0, width, height);
    Fill(disabled, Color{0, 0, 0, 0.6f}, false, "rounded_box");
    card->fusionDisabledOverlay = disabled->gameObject();
    // The three fusion marks start hidden, like the badge, so a fresh card shows none of them
    // until it is told to.
    for (engine::GameObject* g : {avail->gameObject(), marked->gameObject(), disabled->gameObject()}) g->SetActive(false);

    auto* fx = engine::GameObject::Create("SpawnFx", c)->AddComponent<engine::ParticleSystem>();
    // The effect neither starts by itself nor repeats; it has to be played explicitly.
    fx->main.playOnAwake = false;
    fx->main.loop = false;
    card->spawnEffect = fx;
    return t;
}

// Builds the whole screen under frame and the two full-size panels under overlay. Each pair in
// drawButtons is a number of pets and its cost. The manager must be given, since its tuning and
// show object are used without a check.
PetScreen* PetScreen::Build(engine::RectTransform* frame, engine::Transform* overlay, PetManagerBody* manager,
                            const std::vector<std::pair<int, int>>& drawButtons) {
    engine::RectTransform* root = engine::UiFactory::CreateNode("PetScreen", &frame->transform());
    root->StretchToParent();
    auto* screen = root->gameObject()->AddComponent<PetScreen>();
    screen->manager = manager;
    Transform* r = &root->transform();

    Text("Title", r, "PETS", 40, 24, 10, 200, 50, engine::TextAnchor::MiddleLeft, kGold)->bold = true;
    // Two lines ending left of the summon frame's soul-shard balance (from 494), which sits
    // left of its PORTALS / PETS tabs: both counts shrink to fit rather than run under it.
    screen->stonesLabel = Text("Stones", r, "", 24, 200, 6, 284, 60, engine::TextAnchor::MiddleLeft);
    screen->stonesLabel->autoSize = true;
    screen->stonesLabel->fontSizeMin = 16;
    screen->stonesLabel->fontSizeMax = 24;
    // Without wrapping, the newline that Refresh puts between the two counts is the only line
    // break.
    screen->stonesLabel->wordWrap = false;

    for (int i = 0; i < PetStatRules::MaxPetStatSlots; ++i) {
        // Slots are 150 wide with gaps of 12. Index 3 starts at 24 + 3 * 162 = 510 and ends at
        // 660, left of the summon panel at 690; an index of 4 would start at 672 and run into it.
        const float x = 24 + static_cast<float>(i) * 162;
        SlotView view;
        engine::Button* b = MakeButton("PetSlot" + std::to_string(i), r, "", 20, x, 72, 150, 150, kCard);
        view.button = b;
        engine::RectTransform* icon = Box("Icon", &b->transform(), 15, 12, 120, 120);
        view.icon = Fill(icon, Color::White(), false);
        view.requirement = Text("Requirement", &b->transform(), "", 19, 6, 20, 138, 110);
        view.requirement->wordWrap = true;
        view.requirement->overflow = engine::TextOverflow::Overflow;
        view.requirement->color = kDim;
        // The name hangs on the screen root, not on the button, because it sits below the button's
        // lower edge at 72 + 150 = 222.
        view.name = Text("Name", r, "", 22, x - 4, 226, 158, 34);
        // The index is captured by value, since the loop variable is gone by the time of a click.
        screen->subs_.Add(b->onClick.Subscribe([screen, i] { screen->OnSlotClicked(i); }));
        screen->slotViews.push_back(view);
    }

    // The summoning panel: its buttons take the lock overlay while summoning is closed.
    engine::RectTransform* summon = Box("PetPanel", r, 690, 72, 366, 100);
    screen->summonPanel = summon->gameObject();
    float bx = 0;
    for (const auto& [pets, cost] : drawButtons) {
        SummonButton s;
        s.pets = pets;
        s.cost = cost;
        engine::Button* b = MakeButton("Summon" + std::to_string(pets), &summon->transform(), "", 24, bx, 0, 176, 100, kButton);
        // The button stays inactive until DrawPetButton has its count, cost and manager, so the
        // component does not go live with unset fields.
        b->gameObject()->SetActive(false);
        Text("Count", &b->transform(), "SUMMON x" + std::to_string(pets), 24, 4, 8, 168, 40)->bold = true;
        engine::RectTransform* costPanel = Box("CostPanel", &b->transform(), 0, 50, 176, 42);
        Fill(Box("Shard", &costPanel->transform(), 52, 6, 30, 30), Color::White(), false, "SoulShardCurrency");
        engine::Label* costLabel = Text("Cost", &costPanel->transform(), std::to_string(cost), 24, 86, 2, 80, 38,
                                        engine::TextAnchor::MiddleLeft, kGold);
        auto* draw = b->gameObject()->AddComponent<DrawPetButton>();
        draw->numberOfPets = pets;
        draw->cost = cost;
        draw->costText = costLabel;
        draw->petManager = manager;
        draw->button = b;
        b->gameObject()->SetActive(true);
        s.button = b;
        screen->summonButtons.push_back(s);
        // One button of 176 plus a gap of 14. Two buttons end at 190 + 176 = 366, exactly the
        // panel's width; a third would start outside it.
        bx += 190;
    }
    screen->lockLabel = Text("SummonLock", r, "", 22, 690, 176, 366, 34);
    screen->lockLabel->color = kDim;
    // MY PETS leaves room on its right for the summon chances' "i".
    engine::Button* open = MakeButton("Collection", r, "MY PETS", 28, 690, 212, 310, 64, kEquip);
    screen->collectionButton = open;
    screen->subs_.Add(open->onClick.Subscribe([screen] { screen->ShowCollection(true); }));
    screen->resultsLabel = Text("Results", r, "", 22, 24, 272, 1032, 130, engine::TextAnchor::UpperLeft);
    screen->resultsLabel->wordWrap = true;
    screen->resultsLabel->overflow = engine::TextOverflow::Ellipsis;

    // --- the pet screen over everything ---
    screen->controller = PetScreenController::Build(overlay, manager);

    // --- the summon results over everything: a tap skips the show, the next one closes ---
    engine::RectTransform* drawPanel = engine::UiFactory::CreateNode("PetDrawPanel", overlay);
    drawPanel->StretchToParent();
    engine::Image* dim = Fill(drawPanel, Color{0.02f, 0.02f, 0.05f, 0.92f}, true);
    auto* panelButton = drawPanel->gameObject()->AddComponent<engine::Button>();
    panelButton->SetTargetGraphic(dim);
    // The button is the entire dimmed background, so a press must not tint it.
    panelButton->transition = engine::SelectableTransition::None;
    engine::RectTransform* drawBody = Box("Body", &drawPanel->transform(), 0, 0, 1080, 1500);
    // Anchors and pivot move to the centre, which keeps the body in the middle whatever the
    // overlay's size. The position is measured from the anchors and is therefore set after them.
    drawBody->anchorMin = drawBody->anchorMax = drawBody->pivot = {0.5f, 0.5f};
    drawBody->anchoredPosition = {0, 0};
    Text("Title", &drawBody->transform(), "PETS SUMMONED", 56, 40, 0, 1000, 90, engine::TextAnchor::MiddleCenter, kGold)
        ->bold = true;
    engine::RectTransform* list = Box("PetDrawList", &drawBody->transform(), 40, 120, 1000, 1100);
    auto* listGrid = list->gameObject()->AddComponent<engine::GridLayoutGroup>();
    // The cell has the size of the card template built below; change both together. Five columns
    // take 5 * 180 + 4 * 15 = 960 of the 1000 available, and four rows take 4 * 240 + 3 * 18 =
    // 1014 of 1100.
    listGrid->cellSize = {180, 240};
    listGrid->spacing = {15, 18};
    listGrid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    listGrid->constraintCount = 5;
    listGrid->childAlignment = engine::TextAnchor::UpperCenter;
    Text("TapHint", &drawBody->transform(), "Tap to continue", 32, 40, 1240, 1000, 50, engine::TextAnchor::MiddleCenter,
         kDim);
    engine::Button* closeDraw = MakeButton("ClosePetDrawPanel", &drawBody->transform(), "OK", 40, 380, 1310, 320, 100);
    drawPanel->gameObject()->SetActive(false);
    engine::GameObject* cardTemplate = BuildCardTemplate("PetDrawCard", 180, 240);
    // Tag and prewarm count come from the same tuning that SetupPool receives below, so the
    // template and its pool agree.
    auto* pooled = cardTemplate->AddComponent<PooledId>();
    pooled->tag = manager->Tuning().drawButtonPoolTag;
    pooled->prewarm = manager->Tuning().drawButtonPoolPrewarm;
    // The show object gets the panel, list, close button and template before its pool is set up.
    // From here on the manager's side runs the results panel; this screen keeps no reference to
    // it.
    manager->show.SetObjects(drawPanel->gameObject(), list, closeDraw, cardTemplate);
    manager->show.SetupPool(manager->Tuning());

    // If adding the component already ran OnEnable, there was no manager yet and it returned
    // early. Running it now subscribes and fills the texts; a second run is harmless because it
    // clears its subscriptions first.
    if (screen->isActiveAndEnabled()) screen->OnEnable();
    return screen;
}

void PetScreen::OnEnable() {
    // Clearing first keeps a repeated call from subscribing twice, which would refresh twice per
    // event.
    managerSubs_.Clear();
    if (!manager) return;
    managerSubs_ += manager->PetsChanged().Subscribe([this] { Refresh(); });
    managerSubs_ += manager->BondingStonesChanged().Subscribe([this](int) { Refresh(); });
    managerSubs_ += manager->AwakeningStonesChanged().Subscribe([this](int) { Refresh(); });
    managerSubs_ += manager->SlotUnlocked().Subscribe([this](int) { Refresh(); });
    managerSubs_ += manager->PetEquipped().Subscribe([this](int, PetInstanceRef) { Refresh(); });
    managerSubs_ += manager->PetUnequipped().Subscribe([this](int, PetInstanceRef) { Refresh(); });
    managerSubs_ += manager->DrawProgressed().Subscribe([this] { Refresh(); });
    // Catches up on whatever changed while the screen was disabled and not listening.
    Refresh();
}

void PetScreen::OnDisable() {
    managerSubs_.Clear();
}

// Rewrites everything from the manager's current state, so events need not say what changed. The
// null check here also covers RefreshSlots and RefreshSummon, which use the manager unchecked.
void PetScreen::Refresh() {
    if (!manager) return;
    SetText(stonesLabel.get(), "Bonding Stones " + std::to_string(manager->BondingStones()) + "\nAwakening Stones " +
                                   std::to_string(manager->AwakeningStones()));
    RefreshSlots();
    RefreshSummon();
}

void PetScreen::RefreshSlots() {
    // View i shows the manager's slot i. The loop stops at the shorter list, and views beyond it
    // keep what they last showed.
    for (size_t i = 0; i < slotViews.size() && i < manager->Slots().size(); ++i) {
        const PetEquipmentSlot& slot = manager->Slots()[i];
        SlotView& v = slotViews[i];
        // A pet counts only in an unlocked slot. This gives three looks: locked shows the
        // requirement and "Locked", unlocked and empty shows the equip hint and no name, and taken
        // shows icon and name.
        const bool hasPet = slot.isUnlocked && slot.equippedPet;
        if (engine::Image* icon = v.icon.get()) {
            icon->gameObject()->SetActive(hasPet);
            // Read only with a pet present, as equippedPet may be null otherwise. The old sprite
            // name stays on the hidden icon.
            if (hasPet) icon->spriteName = slot.equippedPet->icon;
        }
        if (v.requirement) {
            v.requirement->gameObject()->SetActive(!hasPet);
            // Also written while the label is hidden for a taken slot, where the text is not seen.
            SetText(v.requirement.get(), slot.isUnlocked ? "Empty\nTap to equip" : manager->GetRequirementText(static_cast<int>(i)));
        }
        SetText(v.name.get(), hasPet ? slot.equippedPet->petName : (slot.isUnlocked ? "" : "Locked"));
    }
}

void PetScreen::RefreshSummon() {
    // Only the label changes here: blank once summoning is open, else the world that opens it. The
    // summon buttons are left alone.
    const bool open = manager->IsPetSummoningUnlocked();
    SetText(lockLabel.get(), open ? "" : "Summoning opens at World " + std::to_string(manager->PetSummoningUnlockDisplayWorld()));
}

// Replaces the previous results. The names "Cat" and "Owl" give "Summoned: Cat, Owl", and an empty
// list clears the label. Text too long for the box ends in an ellipsis.
void PetScreen::ShowResults(const std::vector<std::string>& lines) {
    std::string text = lines.empty() ? "" : "Summoned: ";
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? ", " : "") + lines[i];
    SetText(resultsLabel.get(), text);
}

// Does nothing when the controller is gone.
void PetScreen::ShowCollection(bool show) {
    PetScreenController* c = controller.get();
    if (!c) return;
    if (show) c->ShowPanel();
    else c->HidePanel();
}

// A slot on the frame opens the pet screen on that slot: an empty one waits for a pet, a
// taken one shows its pet.
void PetScreen::OnSlotClicked(int index) {
    PetScreenController* c = controller.get();
    // The index is checked before it is used on Slots() in the next line.
    if (!manager || !c || !manager->IsValidSlotIndex(index)) return;
    // A tap on a locked slot has no effect; its requirement is already on the button.
    if (!manager->Slots()[static_cast<size_t>(index)].isUnlocked) return;
    // The panel opens first, so the slot is picked on a screen that is already showing.
    c->ShowPanel();
    c->HandleSlotClicked(index);
}
