#include "pets/PetScreen.h"

#include <algorithm>

#include "app/pools/PooledId.h"
#include "app/ui/CardReveal.h"
#include "app/ui/PingSignal.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Slider.h"
#include "pets/DrawPetButton.h"
#include "pets/PetBondBreakpointProgressView.h"
#include "pets/PetFusionPanel.h"
#include "pets/PetListItemView.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "pets/PetCatalog.h"
#include "pets/PetManager.h"
#include "pets/PetStatRatingUtility.h"

namespace {

using engine::Color;
using engine::Transform;

constexpr Color kCard{0.13f, 0.12f, 0.2f, 1};
constexpr Color kText{0.95f, 0.93f, 0.86f, 1};
constexpr Color kDim{0.62f, 0.6f, 0.68f, 1};
constexpr Color kGold{0.98f, 0.76f, 0.25f, 1};
constexpr Color kButton{0.36f, 0.22f, 0.62f, 1};
constexpr Color kEquip{0.18f, 0.55f, 0.35f, 1};

// A widget placed from its parent's top-left corner: x right, y down, in canvas units.
engine::RectTransform* Box(const std::string& name, Transform* parent, float x, float y, float w, float h) {
    engine::RectTransform* rt = engine::UiFactory::CreateNode(name, parent);
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->pivot = {0, 1};
    rt->anchoredPosition = {x, -y};
    rt->sizeDelta = {w, h};
    return rt;
}

engine::Image* Fill(engine::RectTransform* rt, Color color, bool raycast, const std::string& sprite = {}) {
    auto* image = rt->gameObject()->AddComponent<engine::Image>();
    image->color = color;
    image->raycastTarget = raycast;
    image->spriteName = sprite;
    return image;
}

engine::Label* Text(const std::string& name, Transform* parent, const std::string& text, float size, float x, float y,
                    float w, float h, engine::TextAnchor align = engine::TextAnchor::MiddleCenter, Color color = kText) {
    engine::RectTransform* rt = Box(name, parent, x, y, w, h);
    auto* label = rt->gameObject()->AddComponent<engine::Label>();
    label->SetText(text);
    label->fontSize = size;
    label->alignment = align;
    label->color = color;
    label->raycastTarget = false;
    label->overflow = engine::TextOverflow::Ellipsis;
    return label;
}

engine::Button* MakeButton(const std::string& name, Transform* parent, const std::string& text, float size, float x,
                           float y, float w, float h, Color color = kButton, engine::Label** labelOut = nullptr) {
    engine::RectTransform* rt = Box(name, parent, x, y, w, h);
    engine::Image* image = Fill(rt, color, true, "rounded_box");
    auto* button = rt->gameObject()->AddComponent<engine::Button>();
    button->SetTargetGraphic(image);
    engine::Label* label = Text("Label", &rt->transform(), text, size, 4, 0, w - 8, h);
    label->bold = true;
    if (labelOut) *labelOut = label;
    return button;
}

void SetText(engine::Label* label, const std::string& text) {
    if (label && label->text() != text) label->SetText(text);
}

std::string Stars(int count) { return std::to_string(count) + (count == 1 ? " star" : " stars"); }

}  // namespace

void PetScreen::RegisterSprites() {
    using engine::ShapePart;
    using engine::ShapeSpec;
    auto poly = [](std::vector<engine::Vector2> points, Color fill) {
        ShapePart p;
        p.kind = ShapePart::Kind::Polygon;
        p.points = std::move(points);
        p.fill = fill;
        return p;
    };
    if (!engine::SpriteRegistry::Has("starsymbol")) {
        ShapeSpec spec;
        spec.width = spec.height = 48;
        spec.Add(poly({{0.5f, 0.95f}, {0.62f, 0.62f}, {0.38f, 0.62f}}, Color::White()))
            .Add(poly({{0.05f, 0.62f}, {0.95f, 0.62f}, {0.5f, 0.36f}}, Color::White()))
            .Add(poly({{0.5f, 0.36f}, {0.82f, 0.05f}, {0.62f, 0.5f}}, Color::White()))
            .Add(poly({{0.5f, 0.36f}, {0.18f, 0.05f}, {0.38f, 0.5f}}, Color::White()));
        engine::SpriteRegistry::RegisterGenerated("starsymbol", spec);
    }
    if (!engine::SpriteRegistry::Has("BondingStoneSymbol")) {
        ShapeSpec spec;
        spec.width = spec.height = 64;
        spec.Add(poly({{0.5f, 0.94f}, {0.86f, 0.62f}, {0.7f, 0.08f}, {0.3f, 0.08f}, {0.14f, 0.62f}},
                      Color{0.35f, 0.78f, 0.95f, 1}))
            .Add(poly({{0.5f, 0.8f}, {0.7f, 0.6f}, {0.5f, 0.3f}, {0.3f, 0.6f}}, Color{0.8f, 0.96f, 1, 1}));
        engine::SpriteRegistry::RegisterGenerated("BondingStoneSymbol", spec.Outlined(Color{0.05f, 0.1f, 0.2f, 1}, 2));
    }
    if (!engine::SpriteRegistry::Has("AwakeningSoulPowerIcon")) {
        ShapeSpec spec;
        spec.width = spec.height = 64;
        ShapePart glow;
        glow.kind = ShapePart::Kind::SoftEllipse;
        glow.area = {0.05f, 0.05f, 0.9f, 0.9f};
        glow.fill = Color{0.95f, 0.45f, 0.95f, 0.8f};
        spec.Add(glow).Add(poly({{0.5f, 0.92f}, {0.74f, 0.5f}, {0.5f, 0.1f}, {0.26f, 0.5f}}, Color{1, 0.85f, 1, 1}));
        engine::SpriteRegistry::RegisterGenerated("AwakeningSoulPowerIcon", spec);
    }
    if (!engine::SpriteRegistry::Has("PetCardGlow"))
        engine::SpriteRegistry::RegisterGenerated("PetCardGlow", ShapeSpec::SoftCircle(Color::White(), 64));
}

engine::GameObject* PetScreen::BuildCardTemplate(const std::string& name, float width, float height) {
    RegisterSprites();
    engine::GameObject* t = engine::GameObject::CreateTemplate(name);
    auto* rootRect = t->AddComponent<engine::RectTransform>();
    rootRect->sizeDelta = {width, height};
    auto* card = t->AddComponent<PetListItemView>();
    card->group = t->AddComponent<engine::PanelGroup>();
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
    glow->StretchToParent({-width * 0.16f, -height * 0.12f}, {width * 0.16f, height * 0.12f});
    card->glowImage = Fill(glow, Color::White(), false, "PetCardGlow");
    engine::RectTransform* frame = engine::UiFactory::CreateNode("Frame", c);
    frame->StretchToParent();
    card->rarityColorImage = Fill(frame, Color::White(), false, "rounded_box");
    engine::RectTransform* base = engine::UiFactory::CreateNode("Base", c);
    base->StretchToParent({5, 5}, {-5, -5});
    Fill(base, kCard, false, "rounded_box");
    engine::RectTransform* sheet = engine::UiFactory::CreateNode("Sheet", c);
    sheet->StretchToParent({5, 5}, {-5, -5});
    card->selectionBackground = Fill(sheet, card->normalColor, false, "rounded_box");

    const float iconSize = std::min(width - 36, height * 0.46f);
    card->icon = Fill(Box("Icon", c, (width - iconSize) * 0.5f, 10, iconSize, iconSize), Color::White(), false);
    card->icon->preserveAspect = true;
    engine::RectTransform* stars = Box("Stars", c, 6, 12 + iconSize - height * 0.09f, width - 12, height * 0.09f);
    auto* row = stars->gameObject()->AddComponent<engine::HorizontalLayoutGroup>();
    row->childAlignment = engine::TextAnchor::MiddleCenter;
    row->childControlWidth = row->childControlHeight = false;
    row->childForceExpandWidth = row->childForceExpandHeight = false;
    row->spacing = 1;
    card->starContainer = stars;
    engine::GameObject* star = engine::GameObject::CreateTemplate("Star");
    star->AddComponent<engine::RectTransform>()->sizeDelta = {height * 0.085f, height * 0.085f};
    auto* starImage = star->AddComponent<engine::Image>();
    starImage->spriteName = "starsymbol";
    starImage->raycastTarget = false;
    card->starPrefab = star;

    const float y = 14 + iconSize;
    card->rarityLabel = Text("Rarity", c, "", height * 0.07f, 4, y, width - 8, height * 0.09f);
    card->nameLabel = Text("Name", c, "", height * 0.08f, 4, y + height * 0.085f, width - 8, height * 0.2f);
    card->nameLabel->wordWrap = true;
    card->nameLabel->overflow = engine::TextOverflow::Overflow;
    card->nameLabel->bold = true;
    card->levelLabel = Text("Level", c, "", height * 0.07f, 10, height - 44, width * 0.55f, 24,
                            engine::TextAnchor::MiddleLeft, kGold);
    card->progressLabel = Text("Progress", c, "", height * 0.065f, width * 0.45f - 10, height - 44, width * 0.55f, 24,
                               engine::TextAnchor::MiddleRight, kDim);
    card->bondingStoneAmountLabel = Text("BondAmount", c, "", 18, 0, 0, 10, 10);
    engine::Slider* bar = engine::UiFactory::CreateSlider("ProgressSlider", c);
    engine::RectTransform* barRect = engine::RectTransform::Of(bar->gameObject());
    barRect->anchorMin = barRect->anchorMax = {0.5f, 0};
    barRect->pivot = {0.5f, 0};
    barRect->anchoredPosition = {0, 10};
    barRect->sizeDelta = {width - 24, 12};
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
    for (engine::GameObject* g : {avail->gameObject(), marked->gameObject(), disabled->gameObject()}) g->SetActive(false);

    auto* fx = engine::GameObject::Create("SpawnFx", c)->AddComponent<engine::ParticleSystem>();
    fx->main.playOnAwake = false;
    fx->main.loop = false;
    card->spawnEffect = fx;
    return t;
}

namespace {

// The bond bar: a track with its fill, and a marker template the bar copies per breakpoint.
PetBondBreakpointProgressView* BuildBondBar(Transform* parent, float x, float y, float width) {
    engine::RectTransform* root = Box("BondBar", parent, x, y, width, 12);
    root->gameObject()->SetActive(false);
    Fill(root, Color{0.06f, 0.05f, 0.1f, 1}, false, "rounded_box");
    auto* bar = root->gameObject()->AddComponent<PetBondBreakpointProgressView>();
    engine::RectTransform* fill = engine::UiFactory::CreateNode("Fill", &root->transform());
    fill->StretchToParent();
    engine::Image* fillImage = Fill(fill, Color{0.95f, 0.7f, 0.3f, 1}, false);
    fillImage->type = engine::Image::Type::Filled;
    fillImage->fillMethod = engine::Image::FillMethod::Horizontal;
    bar->fillImage = fillImage;
    engine::RectTransform* markers = engine::UiFactory::CreateNode("Markers", &root->transform());
    markers->StretchToParent();
    bar->markerContainer = markers;
    engine::RectTransform* marker = engine::UiFactory::CreateNode("MarkerTemplate", &markers->transform());
    marker->sizeDelta = {18, 18};
    auto* view = marker->gameObject()->AddComponent<PetBondBreakpointMarkerView>();
    view->markerIcon = Fill(marker, Color::White(), true, "rounded_box");
    engine::Label* label = Text("Bonus", &marker->transform(), "", 18, 0, 0, 80, 22);
    engine::RectTransform* labelRect = label->rectTransform();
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
    root->anchorMin = root->anchorMax = root->pivot = {0.5f, 0.5f};
    root->anchoredPosition = {0, 0};
    root->gameObject()->SetActive(false);
    Fill(root, kCard, true, "rounded_box");
    auto* panel = root->gameObject()->AddComponent<PetFusionPanel>();
    for (int i = 0; i < 3; ++i) {
        engine::Button* b = MakeButton("FusionSlot" + std::to_string(i), &root->transform(), "", 20,
                                       30 + static_cast<float>(i) * 190, 30, 160, 160, Color{0.09f, 0.08f, 0.14f, 1});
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
    panel->fuseButton = MakeButton("FusionFuse", &root->transform(), "FUSE", 28, 30, 220, 250, 70, kEquip);
    panel->closeButton = MakeButton("FusionClose", &root->transform(), "CLOSE", 28, 320, 220, 250, 70);
    return panel;
}

}  // namespace

PetScreen* PetScreen::Build(engine::RectTransform* frame, engine::Transform* overlay, PetManager* manager,
                            const std::vector<std::pair<int, int>>& drawButtons) {
    engine::RectTransform* root = engine::UiFactory::CreateNode("PetScreen", &frame->transform());
    root->StretchToParent();
    auto* screen = root->gameObject()->AddComponent<PetScreen>();
    screen->manager = manager;
    Transform* r = &root->transform();

    Text("Title", r, "PETS", 40, 24, 10, 200, 50, engine::TextAnchor::MiddleLeft, kGold)->bold = true;
    screen->stonesLabel = Text("Stones", r, "", 26, 200, 14, 560, 44, engine::TextAnchor::MiddleLeft);

    for (int i = 0; i < PetManager::MaxPetStatSlots; ++i) {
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
        view.name = Text("Name", r, "", 22, x - 4, 226, 158, 34);
        screen->subs_.Add(b->onClick.Subscribe([screen, i] { screen->OnSlotClicked(i); }));
        screen->slotViews.push_back(view);
    }

    // The summoning panel: its buttons take the lock overlay while summoning is closed.
    engine::RectTransform* summon = Box("PetPanel", r, 690, 72, 366, 100);
    float bx = 0;
    for (const auto& [pets, cost] : drawButtons) {
        SummonButton s;
        s.pets = pets;
        s.cost = cost;
        engine::Button* b = MakeButton("Summon" + std::to_string(pets), &summon->transform(), "", 24, bx, 0, 176, 100, kButton);
        b->gameObject()->SetActive(false);
        Text("Count", &b->transform(), "SUMMON x" + std::to_string(pets), 24, 4, 8, 168, 40)->bold = true;
        engine::RectTransform* costPanel = Box("CostPanel", &b->transform(), 0, 50, 176, 42);
        Fill(Box("Shard", &costPanel->transform(), 52, 6, 30, 30), Color::White(), false, "SoulShardCurrency");
        Text("Cost", &costPanel->transform(), std::to_string(cost), 24, 86, 2, 80, 38, engine::TextAnchor::MiddleLeft,
             kGold);
        auto* draw = b->gameObject()->AddComponent<DrawPetButton>();
        draw->numberOfPets = pets;
        draw->cost = cost;
        draw->petManager = manager;
        draw->button = b;
        b->gameObject()->SetActive(true);
        s.button = b;
        screen->summonButtons.push_back(s);
        bx += 190;
    }
    screen->lockLabel = Text("SummonLock", r, "", 22, 690, 176, 366, 34);
    screen->lockLabel->color = kDim;
    engine::Button* open = MakeButton("Collection", r, "MY PETS", 28, 690, 212, 366, 64, kEquip);
    screen->collectionButton = open;
    screen->subs_.Add(open->onClick.Subscribe([screen] { screen->ShowCollection(true); }));
    screen->resultsLabel = Text("Results", r, "", 22, 24, 272, 1032, 130, engine::TextAnchor::UpperLeft);
    screen->resultsLabel->wordWrap = true;
    screen->resultsLabel->overflow = engine::TextOverflow::Ellipsis;

    // --- the collection panel over the screen ---
    engine::RectTransform* panel = engine::UiFactory::CreateNode("PetCollectionPanel", overlay);
    panel->StretchToParent();
    Fill(panel, Color{0.03f, 0.03f, 0.06f, 0.97f}, true);
    screen->collectionPanel = panel->gameObject();
    engine::RectTransform* body = Box("Body", &panel->transform(), 0, 140, 1080, 1640);
    body->anchorMin = body->anchorMax = body->pivot = {0.5f, 1};
    body->anchoredPosition = {0, -140};
    Transform* p = &body->transform();
    Text("Title", p, "MY PETS", 48, 40, 0, 500, 70, engine::TextAnchor::MiddleLeft, kGold)->bold = true;
    screen->panelStonesLabel = Text("Stones", p, "", 28, 40, 70, 1000, 44, engine::TextAnchor::MiddleLeft);
    screen->closeButton = MakeButton("Close", p, "CLOSE", 30, 820, 4, 220, 70);
    screen->subs_.Add(screen->closeButton->onClick.Subscribe([screen] { screen->ShowCollection(false); }));

    engine::RectTransform* grid = Box("PetGrid", p, 40, 130, 1000, 560);
    auto* layout = grid->gameObject()->AddComponent<engine::GridLayoutGroup>();
    layout->cellSize = {156, 176};
    layout->spacing = {12, 12};
    layout->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    layout->constraintCount = 6;
    for (const PetRef& pet : manager->allPets) {
        PetTile tile;
        tile.pet = pet;
        engine::RectTransform* cell = engine::UiFactory::CreateNode("Pet_" + pet->icon, &grid->transform());
        engine::Image* bg = Fill(cell, kCard, true, "rounded_box");
        auto* b = cell->gameObject()->AddComponent<engine::Button>();
        b->SetTargetGraphic(bg);
        tile.button = b;
        tile.icon = Fill(Box("Icon", &cell->transform(), 28, 6, 100, 100), Color::White(), false, pet->icon);
        tile.caption = Text("Caption", &cell->transform(), "", 19, 2, 108, 152, 64);
        tile.caption->wordWrap = true;
        screen->subs_.Add(b->onClick.Subscribe([screen, pet] { screen->Select(pet); }));
        screen->tiles.push_back(tile);
    }

    engine::RectTransform* detail = Box("Detail", p, 40, 710, 1000, 900);
    Fill(detail, kCard, false);
    Transform* d = &detail->transform();
    screen->detailIcon = Fill(Box("Icon", d, 24, 24, 180, 180), Color::White(), false);
    screen->detailTitle = Text("Name", d, "Choose a pet", 36, 230, 24, 740, 56, engine::TextAnchor::MiddleLeft, kGold);
    screen->detailTitle->bold = true;
    screen->detailBody = Text("About", d, "", 24, 230, 84, 740, 84, engine::TextAnchor::UpperLeft);
    screen->detailBody->wordWrap = true;
    screen->bondBar = BuildBondBar(d, 250, 186, 700);
    screen->fusionPanel = BuildFusionPanel(&panel->transform());
    for (int i = 0; i < PetManager::MaxPetStatSlots; ++i) {
        StatRow row;
        engine::Button* b = MakeButton("Stat" + std::to_string(i), d, "", 24, 24, 230 + static_cast<float>(i) * 86, 952,
                                       76, Color{0.09f, 0.08f, 0.14f, 1});
        if (auto* label = b->gameObject()->GetComponentInChildren<engine::Label>()) label->SetText("");
        row.button = b;
        row.text = Text("Text", &b->transform(), "", 26, 20, 0, 780, 76, engine::TextAnchor::MiddleLeft);
        row.grade = Text("Grade", &b->transform(), "", 34, 820, 0, 110, 76);
        row.grade->bold = true;
        screen->subs_.Add(b->onClick.Subscribe([screen, i] { screen->OnStatRowClicked(i); }));
        screen->statRows.push_back(row);
    }
    engine::Label* label = nullptr;
    screen->equipButton = MakeButton("Equip", d, "EQUIP", 28, 24, 590, 300, 90, kEquip, &label);
    screen->equipLabel = label;
    screen->bondButton = MakeButton("Bond", d, "BOND", 26, 350, 590, 300, 90, kButton, &label);
    screen->bondLabel = label;
    screen->fuseButton = MakeButton("FuseAll", d, "FUSE ALL", 28, 676, 590, 300, 90, kButton);
    screen->messageLabel = Text("Message", d, "", 24, 24, 700, 952, 60);
    screen->messageLabel->color = kDim;
    screen->subs_.Add(screen->equipButton->onClick.Subscribe([screen] { screen->OnEquipClicked(); }));
    screen->subs_.Add(screen->bondButton->onClick.Subscribe([screen] { screen->OnBondClicked(); }));
    screen->subs_.Add(screen->fuseButton->onClick.Subscribe([screen] { screen->OnFuseClicked(); }));
    panel->gameObject()->SetActive(false);

    // --- the summon results over everything: a tap skips the show, the next one closes ---
    engine::RectTransform* drawPanel = engine::UiFactory::CreateNode("PetDrawPanel", overlay);
    drawPanel->StretchToParent();
    engine::Image* dim = Fill(drawPanel, Color{0.02f, 0.02f, 0.05f, 0.92f}, true);
    auto* panelButton = drawPanel->gameObject()->AddComponent<engine::Button>();
    panelButton->SetTargetGraphic(dim);
    panelButton->transition = engine::SelectableTransition::None;
    engine::RectTransform* drawBody = Box("Body", &drawPanel->transform(), 0, 0, 1080, 1500);
    drawBody->anchorMin = drawBody->anchorMax = drawBody->pivot = {0.5f, 0.5f};
    drawBody->anchoredPosition = {0, 0};
    Text("Title", &drawBody->transform(), "PETS SUMMONED", 56, 40, 0, 1000, 90, engine::TextAnchor::MiddleCenter, kGold)
        ->bold = true;
    engine::RectTransform* list = Box("PetDrawList", &drawBody->transform(), 40, 120, 1000, 1100);
    auto* listGrid = list->gameObject()->AddComponent<engine::GridLayoutGroup>();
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
    auto* pooled = cardTemplate->AddComponent<PooledId>();
    pooled->tag = manager->drawButtonPoolTag;
    pooled->prewarm = manager->drawButtonPoolPrewarm;
    manager->drawPanel = drawPanel->gameObject();
    manager->drawListContent = list;
    manager->closeDrawPanelButton = closeDraw;
    manager->petDrawButtonPrefab = cardTemplate;
    manager->SetupDrawButtonPool();

    PetManager::hooks.showDrawResults = [ref = engine::Ref<PetScreen>(screen)](
                                            PetManager& m, const std::vector<PetManager::DrawReward>& results) {
        PetScreen* view = ref.get();
        if (!view || view->manager != &m) return;
        std::vector<std::string> lines;
        for (const PetManager::DrawReward& r : results) {
            if (r.Kind == PetManager::DrawRewardKind::Pet && r.Pet) {
                const bool isNew = r.Instance && r.Instance->isNewlyAcquired;
                lines.push_back(r.Pet->petName + (isNew ? " (NEW)" : ""));
            } else if (r.Kind == PetManager::DrawRewardKind::BondingStones) {
                lines.push_back("+" + std::to_string(r.BondingStoneAmount) + " Bonding Stones");
            } else if (r.Kind == PetManager::DrawRewardKind::AwakeningStones) {
                lines.push_back("+" + std::to_string(r.AwakeningStoneAmount) + " Awakening Stones");
            }
        }
        view->ShowResults(lines);
    };
    if (screen->isActiveAndEnabled()) screen->OnEnable();
    return screen;
}

void PetScreen::OnEnable() {
    managerSubs_.Clear();
    if (!manager) return;
    managerSubs_ += manager->PetsChanged.Subscribe([this] { Refresh(); });
    managerSubs_ += manager->PetStatsChanged.Subscribe([this](PetInstanceRef) { Refresh(); });
    managerSubs_ += manager->BondingStonesChanged.Subscribe([this](int) { Refresh(); });
    managerSubs_ += manager->AwakeningStonesChanged.Subscribe([this](int) { Refresh(); });
    managerSubs_ += manager->SlotUnlocked.Subscribe([this](int) { Refresh(); });
    managerSubs_ += manager->DrawProgressed.Subscribe([this] { Refresh(); });
    Refresh();
}

void PetScreen::OnDisable() {
    managerSubs_.Clear();
    if (PetFusionPanel* f = fusionPanel.get(); f && f->IsVisible()) f->Hide();
}

void PetScreen::Refresh() {
    if (!manager) return;
    SetText(stonesLabel.get(), "Bonding Stones " + std::to_string(manager->BondingStones()) + "    Awakening Stones " +
                                   std::to_string(manager->AwakeningStones()));
    RefreshSlots();
    RefreshSummon();
    if (collectionPanel && collectionPanel->activeSelf()) RefreshCollection();
}

void PetScreen::RefreshSlots() {
    for (size_t i = 0; i < slotViews.size() && i < manager->slots.size(); ++i) {
        const PetEquipmentSlot& slot = manager->slots[i];
        SlotView& v = slotViews[i];
        const bool hasPet = slot.isUnlocked && slot.equippedPet;
        if (engine::Image* icon = v.icon.get()) {
            icon->gameObject()->SetActive(hasPet);
            if (hasPet) icon->spriteName = slot.equippedPet->icon;
        }
        if (v.requirement) {
            v.requirement->gameObject()->SetActive(!hasPet);
            SetText(v.requirement.get(), slot.isUnlocked ? "Empty\nTap to equip" : manager->GetRequirementText(static_cast<int>(i)));
        }
        SetText(v.name.get(), hasPet ? slot.equippedPet->petName : (slot.isUnlocked ? "" : "Locked"));
    }
}

void PetScreen::RefreshSummon() {
    const bool open = manager->IsPetSummoningUnlocked();
    SetText(lockLabel.get(), open ? "" : "Summoning opens at World " + std::to_string(manager->PetSummoningUnlockDisplayWorld()));
}

void PetScreen::ShowResults(const std::vector<std::string>& lines) {
    std::string text = lines.empty() ? "" : "Summoned: ";
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? ", " : "") + lines[i];
    SetText(resultsLabel.get(), text);
}

void PetScreen::ShowCollection(bool show) {
    if (!collectionPanel) return;
    collectionPanel->SetActive(show);
    if (show) {
        if (!selected || !manager->IsPetOwned(selected))
            for (const PetInstanceRef& c : manager->ownedPets)
                if (c && c->pet) {
                    selected = c->pet;
                    break;
                }
        SetText(messageLabel.get(), "");
        RefreshCollection();
    }
}

void PetScreen::Select(const PetRef& pet) {
    selected = pet;
    SetText(messageLabel.get(), "");
    RefreshCollection();
}

PetInstanceRef PetScreen::SelectedCopy() const {
    return manager && selected ? manager->GetBestOwnedInstanceForPet(selected) : nullptr;
}

void PetScreen::RefreshCollection() {
    SetText(panelStonesLabel.get(), stonesLabel ? stonesLabel->text() : "");
    for (PetTile& tile : tiles) {
        int copies = 0;
        for (const PetInstanceRef& c : manager->ownedPets) copies += c && c->pet == tile.pet;
        const bool owned = copies > 0;
        const int stars = manager->GetHighestStarLevel(tile.pet);
        std::string caption = tile.pet->petName;
        if (owned) caption += "\n" + Stars(stars) + (copies > 1 ? "  x" + std::to_string(copies) : "");
        SetText(tile.caption.get(), caption);
        if (engine::Image* icon = tile.icon.get()) icon->color = owned ? Color::White() : Color{0.25f, 0.25f, 0.3f, 1};
        if (engine::Button* b = tile.button.get()) {
            if (auto* bg = b->gameObject()->GetComponent<engine::Image>())
                bg->color = tile.pet == selected ? PetCatalog::RarityColor(tile.pet->rarity) : kCard;
        }
    }

    PetInstanceRef copy = SelectedCopy();
    if (PetBondBreakpointProgressView* bar = bondBar.get()) {
        if (copy) bar->SetBondLevel(copy->bondLevel);
        else bar->Clear();
    }
    if (engine::Image* icon = detailIcon.get()) {
        icon->gameObject()->SetActive(selected != nullptr);
        if (selected) {
            icon->spriteName = selected->icon;
            icon->color = copy ? Color::White() : Color{0.25f, 0.25f, 0.3f, 1};
        }
    }
    if (!selected) {
        SetText(detailTitle.get(), "Choose a pet");
        SetText(detailBody.get(), "");
    } else {
        SetText(detailTitle.get(), selected->petName);
        std::string about = std::string(PetCatalog::RarityName(selected->rarity)) + " " +
                            std::string(PetCatalog::PetTypeName(selected->petType)) + " pet";
        if (copy)
            about += "   " + Stars(manager->GetHighestStarLevel(selected)) + "   Bond " + std::to_string(copy->bondLevel);
        else
            about += "   (not summoned yet)";
        about += "\n" + selected->description;
        SetText(detailBody.get(), about);
    }

    const std::vector<PetStatSlot>& slots = manager->GetStatSlots(copy);
    for (size_t i = 0; i < statRows.size(); ++i) {
        StatRow& row = statRows[i];
        const PetStatSlot* s = i < slots.size() ? &slots[i] : nullptr;
        std::string text, grade;
        Color gradeColor = kText;
        if (s && s->hasValue) {
            const PetStatTemplate* t = manager->GetTemplateForStatType(s->statType);
            const std::string name = t && !t->label.empty() ? t->label : std::string(StatTypeName(s->statType));
            text = name + "  " + s->displayValue;
            if (s->isUnlocked) {
                grade = s->rating;
                gradeColor = PetStatRatingUtility::GetColorForRating(s->rating);
            } else {
                text += "   - Awaken: " + std::to_string(PetManager::GetAwakeningUnlockCostForSlot(static_cast<int>(i))) +
                        " Awakening Stones";
            }
        }
        SetText(row.text.get(), text);
        SetText(row.grade.get(), grade);
        if (row.grade) row.grade->color = gradeColor;
        if (row.text) row.text->color = s && s->isUnlocked ? kText : kDim;
    }

    const bool equipped = copy && manager->IsPetEquipped(selected);
    SetText(equipLabel.get(), equipped ? "UNEQUIP" : "EQUIP");
    if (engine::Button* b = equipButton.get()) b->interactable = copy != nullptr;
    int cost = 0;
    std::string reason;
    const bool affordable = copy && manager->CanUpgradePet(copy, cost, reason);
    SetText(bondLabel.get(), copy ? "BOND  " + std::to_string(cost) : "BOND");
    if (engine::Button* b = bondButton.get()) b->interactable = affordable;
    if (engine::Button* b = fuseButton.get()) b->interactable = manager->HasAutoFuseCandidates();
}

void PetScreen::OnSlotClicked(int index) {
    if (!manager || !manager->IsValidSlotIndex(index)) return;
    const PetEquipmentSlot& slot = manager->slots[static_cast<size_t>(index)];
    if (!slot.isUnlocked) return;
    if (slot.equippedPet) selected = slot.equippedPet;
    ShowCollection(true);
}

void PetScreen::OnEquipClicked() {
    PetInstanceRef copy = SelectedCopy();
    if (!copy) return;
    const int held = manager->GetSlotIndex(copy->pet);
    if (held >= 0) {
        manager->TryUnequipPet(held);
        return;
    }
    int target = -1;
    for (int i = 0; i < static_cast<int>(manager->slots.size()) && target < 0; ++i)
        if (manager->slots[static_cast<size_t>(i)].isUnlocked && !manager->slots[static_cast<size_t>(i)].equippedPet) target = i;
    if (target < 0) target = 0;  // every open slot is taken: the first one changes pet
    if (!manager->TryEquipPet(target, copy)) SetText(messageLabel.get(), "No open slot.");
}

void PetScreen::OnBondClicked() {
    PetInstanceRef copy = SelectedCopy();
    int cost = 0;
    std::string reason;
    if (!manager->CanUpgradePet(copy, cost, reason)) {
        SetText(messageLabel.get(), reason);
        return;
    }
    manager->TryUpgradePet(copy);
}

void PetScreen::OnStatRowClicked(int index) {
    PetInstanceRef copy = SelectedCopy();
    if (!copy || index < 1) return;
    int star = 0, cost = 0;
    if (manager->CanUnlockAwakenedSlot(copy, index, star, cost)) {
        manager->TryUnlockAwakenedSlot(copy, index);
        SetText(messageLabel.get(), "Stat slot " + std::to_string(index + 1) + " awakened.");
    } else if (copy->awakenedUnlockedSlotCount < index) {
        SetText(messageLabel.get(), copy->awakenedUnlockedSlotCount + 1 < index
                                        ? "Awaken the slots above first."
                                        : "Needs " + std::to_string(cost) + " Awakening Stones.");
    }
}

void PetScreen::OnFuseClicked() {
    PetInstanceRef last;
    const int fused = manager->AutoFuseAll(last);
    if (last) selected = last->pet;
    SetText(messageLabel.get(), fused > 0 ? std::to_string(fused) + (fused == 1 ? " fusion." : " fusions.") : "");
    RefreshCollection();
}
