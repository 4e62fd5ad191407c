/*
 * Builds the spell UI in code: the card template, the row of slots, the auto-cast toggle with its
 * manager, and the full spell screen with its detail and draw panels. Build calls BuildSlotRow for
 * the armory row and BuildCardTemplate for both card sizes, then hands the grid, draw, upgrade and
 * armory objects to the SpellManagerBody, which must therefore exist beforehand. The same row
 * builder makes combat slots when armoryMode is false, and BuildAutoCast takes such a list of
 * slots. Generated sprites are registered under fixed names and checked first, so repeated calls
 * share them.
 */
#include "spells/SpellScreen.h"

#include <algorithm>
#include <string>

#include "app/boot/BootUi.h"
#include "app/pools/PooledId.h"
#include "app/ui/CardReveal.h"
#include "app/ui/PingSignal.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiFactory.h"
#include "spells/AutoCastManager.h"
#include "spells/DrawSpellButton.h"
#include "spells/LoadoutUIManager.h"
#include "spells/SpellArmoryManager.h"
#include "spells/SpellButton.h"
#include "spells/SpellManagerBody.h"
#include "spells/SpellUIManager.h"

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;

namespace {

const Color kSheet{0.1f, 0.1f, 0.15f, 1};
const Color kCard{0.16f, 0.16f, 0.22f, 1};
const Color kText{0.95f, 0.93f, 0.88f, 1};
const Color kMuted{0.66f, 0.68f, 0.76f, 1};
const Color kGold{0.98f, 0.78f, 0.3f, 1};
const Color kButton{0.28f, 0.24f, 0.42f, 1};
const Color kGreen{0.3f, 0.62f, 0.34f, 1};

// Returns the RectTransform instead of the object, so a call can be nested in Place or followed by
// StretchToParent.
RectTransform* Node(const std::string& name, engine::Transform* parent) {
    return GameObject::Create(name, parent)->AddComponent<RectTransform>();
}

// Anchored at a point of the parent (fractions), offset and sized in canvas units.
RectTransform* Place(RectTransform* rt, Vector2 anchor, Vector2 pos, Vector2 size, Vector2 pivot = {0.5f, 0.5f}) {
    // Both anchors on one point make sizeDelta the plain size of the rectangle. Callers that want
    // a stretched edge set the two anchors apart afterwards.
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = pivot;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

engine::Image* Fill(RectTransform* rt, Color c, bool taps = false) {
    auto* image = rt->gameObject()->AddComponent<engine::Image>();
    image->color = c;
    // Taps are off unless asked for, so a decorative image does not catch a tap meant for the
    // button it lies on.
    image->raycastTarget = taps;
    return image;
}

// Leaves the rectangle unplaced, so the caller has to position or stretch it. Wrapping is off and
// bold is on by default; the longer texts of the detail panel turn both around after the call.
engine::Label* Text(engine::Transform* parent, const std::string& name, const std::string& text, float size,
                    Color color = kText, engine::TextAnchor align = engine::TextAnchor::MiddleCenter) {
    auto* rt = Node(name, parent);
    auto* label = rt->gameObject()->AddComponent<engine::Label>();
    label->fontSize = size;
    label->bold = true;
    label->color = color;
    label->alignment = align;
    // A label usually lies on top of a button and must let the tap through.
    label->raycastTarget = false;
    label->wordWrap = false;
    label->SetText(text);
    return label;
}

engine::Button* MakeButton(engine::Transform* parent, const std::string& name, const std::string& text, Color color,
                           float fontSize) {
    engine::Button* b = engine::UiFactory::CreateButton(name, parent, text);
    // The image and label are restyled only when the factory's button has them; otherwise the
    // button is returned with the factory's look.
    if (auto* img = b->GetComponent<engine::Image>()) img->color = color;
    if (auto* label = b->GetComponentInChildren<engine::Label>(true)) {
        label->fontSize = fontSize;
        label->bold = true;
        label->color = kText;
        label->wordWrap = false;
    }
    return b;
}

}  // namespace

namespace SpellScreen {

// Lays out one card whose sizes mostly follow from width and height, and stores the parts in its
// SpellButton. Build uses it at 158 by 210 for the inventory grid and at 190 by 250 for the draw
// panel. Children are added from back to front, so moving a block also changes what covers what.
GameObject* BuildCardTemplate(const std::string& name, float width, float height) {
    // Both card sizes share this sprite, so only the first build registers it.
    if (!engine::SpriteRegistry::Has("SpellCardGlow"))
        engine::SpriteRegistry::RegisterGenerated("SpellCardGlow", engine::ShapeSpec::SoftCircle(Color::White(), 64));
    GameObject* t = GameObject::CreateTemplate(name);
    auto* rootRect = t->AddComponent<RectTransform>();
    rootRect->sizeDelta = {width, height};
    auto* card = t->AddComponent<SpellButton>();
    card->group = t->AddComponent<engine::PanelGroup>();
    // This almost invisible image covers the whole card and is the button's tap surface. The
    // visible layers made with Fill below leave taps off, so without it the card would have
    // nothing to hit.
    auto* hit = Fill(rootRect, Color{0, 0, 0, 0.001f}, true);
    auto* button = t->AddComponent<engine::Button>();
    button->SetTargetGraphic(hit);
    card->button = button;
    auto* reveal = t->AddComponent<CardReveal>();
    card->reveal = reveal;

    // The reveal moves the content; the draw panel's entrance and focus move the card.
    auto* content = Node("Content", &t->transform());
    content->StretchToParent();
    reveal->rootRect = content;
    auto* glow = Node("Glow", &content->transform());
    // The glow reaches past the card by nearly the same margin on every side: on the 158 by 210
    // card that is 25.3 units left and right and 25.2 above and below.
    glow->StretchToParent({-width * 0.16f, -height * 0.12f}, {width * 0.16f, height * 0.12f});
    card->glowImage = Fill(glow, Color::White());
    card->glowImage->spriteName = "SpellCardGlow";
    auto* frame = Node("Frame", &content->transform());
    frame->StretchToParent();
    // The rarity colour fills the whole card, and the two layers above it are inset by 5, so what
    // remains visible is a border 5 units wide.
    card->rarityColorImage = Fill(frame, SpellButton::StepColor(SpellRarity::Common));
    auto* base = Node("Base", &content->transform());
    base->StretchToParent({5, 5}, {-5, -5});
    // The opaque base keeps the rarity colour from showing through the middle when the selection
    // background above it is translucent.
    Fill(base, kCard);
    auto* sheet = Node("Sheet", &content->transform());
    sheet->StretchToParent({5, 5}, {-5, -5});
    card->selectionBackground = Fill(sheet, card->normalColor);

    // The icon rests at 0.69 of its template scale: the rectangle is sized for that.
    const float iconSize = std::min(width - 40, height * 0.5f);
    // On the 158 by 210 card iconSize is min(118, 105) = 105, so the rectangle is 152.2 units wide
    // and shows 105 at rest. Its centre is 64.5 below the top edge, which puts the resting icon
    // between 12 and 117.
    auto* icon = Place(Node("Icon", &content->transform()), {0.5f, 1}, {0, -12 - iconSize * 0.5f},
                       {iconSize / 0.69f, iconSize / 0.69f});
    card->iconImage = Fill(icon, Color::White());
    card->iconImage->preserveAspect = true;

    engine::Label* rarity = Text(&content->transform(), "Rarity", "", height * 0.075f);
    // Starts 4 units under the resting icon: 16 + 105 = 121 from the top on the grid card.
    Place(engine::RectTransform::Of(rarity->gameObject()), {0.5f, 1}, {0, -16 - iconSize}, {width - 12, height * 0.1f},
          {0.5f, 1});
    card->rarityLabel = rarity;
    engine::Label* nameLabel = Text(&content->transform(), "Name", "", height * 0.082f);
    Place(engine::RectTransform::Of(nameLabel->gameObject()), {0.5f, 0}, {0, height * 0.25f}, {width - 12, height * 0.12f},
          {0.5f, 0});
    // Text turned wrapping off, so a long spell name has to shrink to fit: on the grid card from
    // 17.2 down to 12 at the smallest.
    nameLabel->autoSize = true;
    nameLabel->fontSizeMin = 12;
    nameLabel->fontSizeMax = height * 0.082f;
    card->nameLabel = nameLabel;
    engine::Label* level = Text(&content->transform(), "Level", "", height * 0.075f, kGold, engine::TextAnchor::MiddleLeft);
    Place(engine::RectTransform::Of(level->gameObject()), {0, 0}, {10, height * 0.13f}, {width * 0.55f, height * 0.11f},
          {0, 0});
    card->levelText = level;
    engine::Label* progress = Text(&content->transform(), "Progress", "", height * 0.07f, kMuted,
                                   engine::TextAnchor::MiddleRight);
    // Level and progress share one line. Their boxes overlap by 20 units in the middle, and the
    // left and right alignment is what keeps the two texts apart.
    Place(engine::RectTransform::Of(progress->gameObject()), {1, 0}, {-10, height * 0.13f},
          {width * 0.45f, height * 0.11f}, {1, 0});
    card->progressText = progress;

    engine::Slider* bar = engine::UiFactory::CreateSlider("ProgressSlider", &content->transform());
    Place(engine::RectTransform::Of(bar->gameObject()), {0.5f, 0}, {0, 12}, {width - 24, 14}, {0.5f, 0});
    bar->interactable = false;
    // The bar only displays progress. Switching off interaction is not enough, because its
    // graphics would still catch taps meant for the card's button.
    for (engine::Graphic* g : bar->gameObject()->GetComponentsInChildren<engine::Graphic>(true)) g->raycastTarget = false;
    if (auto* back = bar->transform().Find("Background"))
        if (auto* img = back->gameObject()->GetComponent<engine::Image>()) img->color = Color{0.05f, 0.05f, 0.08f, 1};
    // The fill image is recoloured through this pointer, which stays unset if the slider has no
    // fill rectangle.
    if (engine::RectTransform* fill = bar->fillRect()) card->progressFillImage = fill->gameObject()->GetComponent<engine::Image>();
    card->progressSlider = bar;

    auto* badge = Place(Node("NewBadge", &content->transform()), {0, 1}, {4, -4}, {width * 0.42f, height * 0.11f}, {0, 1});
    Fill(badge, Color{0.9f, 0.22f, 0.25f, 1});
    Text(&badge->transform(), "Text", "NEW", height * 0.07f)->rectTransform()->StretchToParent();
    card->newIndicatorObject = badge->gameObject();
    auto* upgrade = Place(Node("UpgradeFx", &content->transform()), {1, 1}, {-4, -4}, {height * 0.14f, height * 0.14f},
                          {1, 1});
    Fill(upgrade, kGreen);
    Text(&upgrade->transform(), "Text", "^", height * 0.1f)->rectTransform()->StretchToParent();
    card->upgradeFx = upgrade->gameObject();
    card->pingFx = PingSignal::Build(&content->transform(), height * 0.13f, {-4, -height * 0.16f});

    // The selection frame hangs on the card itself, not on Content, so the reveal's movement does
    // not carry it along.
    auto* selected = Node("Selected", &t->transform());
    selected->StretchToParent({-6, -6}, {6, 6});
    Fill(selected, Color{1, 1, 1, 0.22f});
    // It is added last but has to lie behind Content, so that only the 6 units around the card
    // stand out clearly.
    selected->transform().SetAsFirstSibling();
    card->selectedFrame = selected->gameObject();
    selected->gameObject()->SetActive(false);

    auto* fx = GameObject::Create("SpawnFx", &content->transform())->AddComponent<engine::ParticleSystem>();
    card->spawnEffect = fx;
    return t;
}

// Registers a padlock sprite built from three shapes and returns its name. The name is static, so
// the returned reference stays valid, and the registry is asked on each call, so the sprite is
// made again if the registry no longer has it.
const std::string& LockedSlotSprite() {
    static const std::string name = "SpellSlotLocked";
    if (!engine::SpriteRegistry::Has(name)) {
        engine::ShapeSpec spec;
        spec.width = spec.height = 64;
        const Color metal{0.85f, 0.86f, 0.92f, 1};
        engine::ShapePart shackle;
        shackle.kind = engine::ShapePart::Kind::Ring;
        // Areas are left, top, width and height as fractions of the sprite. The shackle ends at
        // 0.08 + 0.5 = 0.58 and the body starts at 0.4, so the two overlap and read as one piece.
        // All three parts are centred on 0.5 across.
        shackle.area = {0.27f, 0.08f, 0.46f, 0.5f};
        shackle.fill = metal;
        shackle.thickness = 0.28f;
        engine::ShapePart body;
        body.kind = engine::ShapePart::Kind::Box;
        body.area = {0.16f, 0.4f, 0.68f, 0.52f};
        body.fill = metal;
        body.corner = 0.18f;
        engine::ShapePart hole;
        hole.kind = engine::ShapePart::Kind::Ellipse;
        hole.area = {0.43f, 0.56f, 0.14f, 0.16f};
        hole.fill = Color{0.15f, 0.15f, 0.2f, 1};
        // The order is the drawing order: the keyhole has to follow the body, or the body would
        // cover it.
        spec.parts = {shackle, body, hole};
        engine::SpriteRegistry::RegisterGenerated(name, spec);
    }
    return name;
}

// Makes ExpectedSlots slots under row and returns them in index order. It sets no layout itself,
// so the caller's row has to arrange the holders.
std::vector<SpellUIManager*> BuildSlotRow(engine::Transform* row, SpellManagerBody* manager, float size, bool armoryMode,
                                          const std::vector<int>& requiredWorlds, std::vector<GameObject*>* holders) {
    std::vector<SpellUIManager*> slots;
    for (int i = 0; i < SpellManagerBody::ExpectedSlots; ++i) {
        // The row's layout places this holder and the slot only fills it, so switching the slot
        // off does not close the gap in the row.
        auto* holder = Node("SlotHolder" + std::to_string(i), row);
        holder->sizeDelta = {size, size};
        // The list is optional. When given, it is appended to and not cleared.
        if (holders) holders->push_back(holder->gameObject());
        auto* slotRect = Node("SpellSlot" + std::to_string(i), &holder->transform());
        slotRect->StretchToParent();
        GameObject* go = slotRect->gameObject();
        // The slot stays inactive until all its parts are assigned and is switched on at the end
        // of the loop, so it is never active half wired.
        go->SetActive(false);
        auto* view = go->AddComponent<SpellUIManager>();
        view->spellSlotIndex = i;
        // Slots beyond the end of the list get world 1. With {1, 3}, slot 1 needs world 3 and
        // slots from index 2 on need world 1.
        view->requiredWorldNumber =
            i < static_cast<int>(requiredWorlds.size()) ? requiredWorlds[static_cast<size_t>(i)] : 1;
        view->slotInteractionMode =
            armoryMode ? SpellUIManager::SlotInteractionMode::ArmoryEquip : SpellUIManager::SlotInteractionMode::CombatCast;
        view->spellManager = manager;
        view->lockedSlotSprite = SpellScreen::LockedSlotSprite();
        // The frame is the slot's only image that takes taps. Inner is inset by 5 above it, so the
        // frame shows as a border.
        view->frame = Fill(slotRect, Color{0.3f, 0.32f, 0.4f, 1}, true);
        auto* button = go->AddComponent<engine::Button>();
        button->SetTargetGraphic(view->frame.get());
        view->spellButton = button;
        auto* inner = Node("Inner", &slotRect->transform());
        inner->StretchToParent({5, 5}, {-5, -5});
        Fill(inner, Color{0.08f, 0.08f, 0.12f, 1});
        auto* icon = Node("Icon", &slotRect->transform());
        icon->StretchToParent({9, 9}, {-9, -9});
        view->iconImage = Fill(icon, Color::White());
        view->iconImage->preserveAspect = true;
        auto* cd = Node("Cooldown", &slotRect->transform());
        cd->StretchToParent({5, 5}, {-5, -5});
        // Added after the icon so that the dark shade covers it. The fill amount starts at 0,
        // which leaves the icon fully visible until a cooldown sets it.
        view->cooldownFillImage = Fill(cd, Color{0, 0, 0, 0.6f});
        view->cooldownFillImage->type = engine::Image::Type::Filled;
        view->cooldownFillImage->fillMethod = engine::Image::FillMethod::Radial360;
        view->cooldownFillImage->fillOrigin = 2;
        view->cooldownFillImage->fillAmount = 0;
        engine::Label* charges = Text(&slotRect->transform(), "Charges", "", size * 0.24f, kText,
                                      engine::TextAnchor::LowerRight);
        charges->rectTransform()->StretchToParent({4, 3}, {-6, -3});
        view->chargesLabel = charges;
        auto* focus = Node("Focus", &slotRect->transform());
        focus->StretchToParent({-5, -5}, {5, 5});
        view->selectionFeedbackImage = Fill(focus, Color{1, 0.9f, 0.3f, 0.3f});
        // As the first child it lies above the slot's own frame but below Inner and the icon, so
        // it tints the border and the 5 units around it and leaves the picture alone.
        focus->transform().SetAsFirstSibling();
        focus->gameObject()->SetActive(false);
        // On the spell screen the slot copies the detail panel's ping: a round marker at the
        // slot's top-right corner.
        view->armorySlotPingSize = {size * 0.3f, size * 0.3f};
        // For a 140-unit slot the marker is 42 units square and is offset by -11.2 and 50.4.
        view->armorySlotPingPosition = {-size * 0.08f, size * 0.36f, 0};
        view->armorySlotPingScale = {1, 1, 1};
        go->SetActive(true);
        slots.push_back(view);
    }
    return slots;
}

// Builds the toggle inside row, then the manager that reads it. The slots should come from a
// BuildSlotRow call, since the manager keeps them as its slot views.
AutoCastManager* BuildAutoCast(engine::Transform* row, SpellManagerBody* manager, const std::vector<SpellUIManager*>& slots) {
    if (!engine::SpriteRegistry::Has("AutoCastMark")) {
        engine::ShapeSpec spec = engine::ShapeSpec::Ring(Color::White(), 64, 0.32f);
        engine::ShapePart notch;
        notch.kind = engine::ShapePart::Kind::Polygon;
        notch.points = {{0.5f, 0.0f}, {0.78f, 0.22f}, {0.5f, 0.3f}};
        // The shape is drawn in white, so the gold given to Fill below decides the colour on
        // screen.
        notch.fill = Color::White();
        spec.parts.push_back(notch);
        engine::SpriteRegistry::RegisterGenerated("AutoCastMark", spec);
    }
    auto* rt = Place(Node("AutoCastToggle", row), {1, 0.5f}, {-14, 0}, {186, 84}, {1, 0.5f});
    engine::Image* bg = Fill(rt, kButton, true);
    auto* toggle = rt->gameObject()->AddComponent<engine::Toggle>();
    toggle->SetTargetGraphic(bg);
    // The toggle is 186 wide: the mark covers 12 to 64 and the label 70 to 180, so a wider label
    // would run over the right edge.
    auto* markRect = Place(Node("AutoCastMark", &rt->transform()), {0, 0.5f}, {38, 0}, {52, 52});
    engine::Image* mark = Fill(markRect, kGold);
    mark->spriteName = "AutoCastMark";
    mark->preserveAspect = true;
    toggle->SetGraphic(mark);
    // Spins while auto-cast runs; stands still when off.
    static const std::shared_ptr<engine::AnimatorController> controller = [] {
        auto idle = engine::AnimationClip::Create("Idle", 1, false);
        // A constant 0 puts the mark upright again when auto-cast stops, whatever angle the spin
        // had reached.
        idle->AddCurve(engine::AnimatedProperty::RotationZ, engine::AnimationCurve::Constant(0, 1, 0));
        auto spin = engine::AnimationClip::Create("Spin", 2, true);
        // One full turn in 2 seconds. The end angle of -360 looks the same as the start, so the
        // loop has no visible jump.
        spin->AddCurve(engine::AnimatedProperty::RotationZ, engine::AnimationCurve::Linear(0, 0, 2, -360));
        auto c = std::make_shared<engine::AnimatorController>();
        // The name comes from AutoCastManager, so the manager and this controller cannot drift
        // apart on it. The controller is built on the first call and shared by later ones.
        c->AddBool(AutoCastManager::AutoCastAnimatorParameter);
        c->AddState("Idle", idle);
        c->AddState("Spin", spin);
        // The two transitions test the same bool in opposite ways, so the state follows the
        // parameter in both directions.
        c->AddTransition("Idle", "Spin").If(AutoCastManager::AutoCastAnimatorParameter);
        c->AddTransition("Spin", "Idle").IfNot(AutoCastManager::AutoCastAnimatorParameter);
        return c;
    }();
    auto* spinner = markRect->gameObject()->AddComponent<engine::Animator>();
    spinner->shownOnly = true;  // only a screen sees the mark turn
    spinner->SetController(controller);
    engine::Label* label = Text(&rt->transform(), "AutoCastLabel", "", 24, kText);
    Place(label->rectTransform(), {0, 0.5f}, {70, 0}, {110, 76}, {0, 0.5f});
    // The toggle starts on without telling its listeners, as the AutoCastManager for it is created
    // only further down.
    toggle->SetIsOnWithoutNotify(true);

    // Its own object: the row hides with its panels, auto-cast goes on. The toggle joins
    // the registry the manager binds from (the first one bound becomes its main toggle).
    AutoCastManager::JoinToggleRegistry(toggle);
    auto* autoCast = GameObject::Create("AutoCastManager")->AddComponent<AutoCastManager>();
    autoCast->spellManager = manager;
    // The manager fills its own list, so the caller's vector need not outlive this call; the slots
    // themselves must.
    for (SpellUIManager* s : slots) autoCast->slotUIs.emplace_back(s);
    return autoCast;
}

// Creates the screen under parent and returns pointers to the parts that other code updates. The
// catalogue supplies the draw buttons and the slots' required worlds. The manager is dereferenced
// at the end, so it must not be null.
Views Build(engine::Transform* parent, SpellManagerBody* manager, const SpellCatalog::Catalogue& catalogue) {
    Views v;
    auto* root = Node("SpellScreen", parent);
    root->StretchToParent();
    v.root = root->gameObject();
    engine::Transform* r = &root->transform();

    // Header: title, spell draw level with its bar, the soul shards.
    engine::Label* title = Text(r, "Title", "Spells", 52, kGold, engine::TextAnchor::MiddleLeft);
    Place(title->rectTransform(), {0, 1}, {40, -20}, {300, 70}, {0, 1});
    v.levelText = Text(r, "SpellLevelText", "Spell Level 1", 34, kText, engine::TextAnchor::MiddleLeft);
    Place(v.levelText->rectTransform(), {0, 1}, {330, -14}, {330, 44}, {0, 1});
    v.levelSlider = engine::UiFactory::CreateSlider("SpellLevelSlider", r);
    Place(engine::RectTransform::Of(v.levelSlider->gameObject()), {0, 1}, {330, -64}, {330, 22}, {0, 1});
    // The level bar only displays progress and must not be dragged by the player.
    v.levelSlider->interactable = false;
    v.levelProgressText = Text(r, "SpellProgressText", "0 / 0", 26, kMuted, engine::TextAnchor::MiddleLeft);
    Place(v.levelProgressText->rectTransform(), {0, 1}, {680, -52}, {200, 40}, {0, 1});
    v.shardsText = Text(r, "SpellShardsText", "0", 40, Color{0.75f, 0.55f, 1.0f, 1}, engine::TextAnchor::MiddleRight);
    Place(v.shardsText->rectTransform(), {1, 1}, {-40, -20}, {200, 60}, {1, 1});
    // Both are anchored at the right edge: the amount takes the units from 40 to 240 and the icon
    // starts at 250, so a wider amount box needs the icon moved as well.
    auto* shardIcon = Place(Node("ShardIcon", r), {1, 1}, {-250, -28}, {44, 44}, {1, 1});
    Fill(shardIcon, Color::White())->spriteName = "SoulShardCurrency";

    // Loadout tabs.
    auto* tabsRow = Place(Node("LoadoutTabs", r), {0.5f, 1}, {0, -100}, {1000, 70}, {0.5f, 1});
    auto* tabs = tabsRow->gameObject()->AddComponent<LoadoutUIManager>();
    tabs->spellManager = manager;
    auto* group = tabsRow->gameObject()->AddComponent<engine::ToggleGroup>();
    tabs->toggleGroup = group;
    for (int i = 0; i < SpellManagerBody::StoredLoadoutCount; ++i) {
        // The tabs are centred on index 1, which suits three of them: -330, 0 and 330, each 310
        // wide with gaps of 20. A fourth would sit at 660, outside the 1000-unit row.
        auto* tab = Place(Node("LoadoutTab" + std::to_string(i), &tabsRow->transform()), {0.5f, 0.5f},
                          {(static_cast<float>(i) - 1) * 330.0f, 0}, {310, 64});
        auto* bg = Fill(tab, Color::White(), true);
        auto* toggle = tab->gameObject()->AddComponent<engine::Toggle>();
        toggle->SetTargetGraphic(bg);
        // The shared group ties the tabs together, so that choosing one releases the others.
        toggle->SetGroup(group);
        engine::Label* label = Text(&tab->transform(), "Label", "Loadout " + std::to_string(i + 1), 32,
                                    Color{0.15f, 0.15f, 0.2f, 1});
        label->rectTransform()->StretchToParent();
        // Toggles are added in loadout order, so a toggle's position in this list is the
        // zero-based loadout index, while its label counts from 1.
        tabs->loadoutToggles.emplace_back(toggle);
    }
    tabs->inactiveColor = Color{0.32f, 0.33f, 0.42f, 1};
    tabs->activeTextColor = Color{0.12f, 0.1f, 0.05f, 1};
    v.tabs = tabs;

    // The slot row of the armory, with the hint the bar writes into.
    // Below the tabs and the boss-loadout toggle under them.
    auto* slotRow = Place(Node("SpellPanel (Armory)", r), {0.5f, 1}, {0, -222}, {1040, 150}, {0.5f, 1});
    auto* rowLayout = slotRow->gameObject()->AddComponent<engine::HorizontalLayoutGroup>();
    rowLayout->spacing = 22;
    rowLayout->childAlignment = engine::TextAnchor::MiddleCenter;
    // The layout only positions the holders and leaves them the 140 units set in BuildSlotRow.
    // With a spacing of 22, six slots need 950 of the row's 1040 units; seven would need 1112.
    rowLayout->childControlWidth = rowLayout->childControlHeight = false;
    rowLayout->childForceExpandWidth = rowLayout->childForceExpandHeight = false;
    v.armorySlots = BuildSlotRow(&slotRow->transform(), manager, 140, true, catalogue.slotRequiredWorlds);
    v.armorySlotRow = slotRow->gameObject();
    // The hint is a child of parent, not of the screen's root, so hiding the root does not hide
    // it. It has to be switched on and off by itself.
    engine::Label* hint = Text(parent, "ArmorySelectionHintText", "", 30, kGold);
    // The vertical bands follow each other closely: the slot row ends at 222 + 150 = 372, the hint
    // runs from 377 to 417, and the grid starts at 422. Changing one height means shifting those
    // below.
    Place(hint->rectTransform(), {0.5f, 1}, {0, -377}, {700, 40}, {0.5f, 1});
    hint->gameObject()->SetActive(false);

    // The inventory grid.
    engine::ScrollView* scroll = engine::UiFactory::CreateScrollView("SpellGrid", r);
    auto* scrollRect = engine::RectTransform::Of(scroll->gameObject());
    scrollRect->anchorMin = {0, 0};
    scrollRect->anchorMax = {1, 1};
    // The 200 units at the bottom leave room for the buttons, which reach up to 30 + 150 = 180.
    scrollRect->SetOffsetMin({20, 200});
    scrollRect->SetOffsetMax({-20, -422});
    scroll->horizontal = false;
    if (auto* bg = scroll->GetComponent<engine::Image>()) bg->color = kSheet;
    RectTransform* content = scroll->content();
    auto* grid = content->gameObject()->AddComponent<engine::GridLayoutGroup>();
    // The cell equals the size given to the grid card template below; the card's fonts and icon
    // are worked out from that size, so change both together. Six columns need 6 * 158 + 5 * 10 +
    // 24 = 1022 units of width.
    grid->cellSize = {158, 210};
    grid->spacing = {10, 12};
    grid->padding = {12, 12, 12, 12};
    grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 6;
    grid->childAlignment = engine::TextAnchor::UpperCenter;
    // The content has to grow with the number of rows, or the scroll view would not reach the
    // cards further down.
    content->gameObject()->AddComponent<engine::ContentSizeFitter>()->verticalFit =
        engine::ContentSizeFitter::FitMode::PreferredSize;

    // Draw buttons and upgrade-all along the bottom.
    const float buttonWidth = 300;
    float x = -350;
    for (const SpellCatalog::DrawButtonData& data : catalogue.drawButtons) {
        engine::Button* b = MakeButton(r, "DrawSpells" + std::to_string(data.spells), "", kButton, 34);
        Place(engine::RectTransform::Of(b->gameObject()), {0.5f, 0}, {x, 30}, {buttonWidth, 150}, {0.5f, 0});
        if (auto* label = b->GetComponentInChildren<engine::Label>(true)) {
            label->SetText("Draw " + std::to_string(data.spells));
            // The text keeps the upper part of the 150-unit button, from 70 to 140, because the
            // cost panel fills 12 to 68.
            label->rectTransform()->StretchToParent({0, 70}, {0, -10});
        }
        auto* costPanel = Place(Node("CostPanel", &b->transform()), {0.5f, 0}, {0, 12}, {240, 56}, {0.5f, 0});
        Fill(costPanel, Color{0.1f, 0.08f, 0.18f, 1});
        auto* icon = Place(Node("ShardIcon", &costPanel->transform()), {0, 0.5f}, {12, 0}, {40, 40}, {0, 0.5f});
        Fill(icon, Color::White())->spriteName = "SoulShardCurrency";
        engine::Label* cost = Text(&costPanel->transform(), "Cost", "0", 34, kText);
        cost->rectTransform()->StretchToParent({50, 0}, {0, 0});
        GameObject* go = b->gameObject();
        // Switched off while wired, as in BuildSlotRow, so the component has its count, cost,
        // manager and button before it becomes active.
        go->SetActive(false);
        auto* draw = go->AddComponent<DrawSpellButton>();
        draw->numberOfSpells = data.spells;
        draw->cost = data.cost;
        draw->spellManager = manager;
        draw->button = b;
        go->SetActive(true);
        v.drawButtons.push_back(draw);
        x += buttonWidth + 30;
        // There is room for two draw buttons, at -350 and -20. A third would be centred at 310 and
        // span 160 to 460, across the upgrade button that starts at 200. Further catalogue entries
        // are ignored.
        if (v.drawButtons.size() == 2) break;
    }
    engine::Button* upgrade = MakeButton(r, "UpgradeAllSpells", "Upgrade All", kGreen, 34);
    Place(engine::RectTransform::Of(upgrade->gameObject()), {0.5f, 0}, {350, 30}, {buttonWidth, 150}, {0.5f, 0});
    // No pointer to this badge is stored or passed on here, so its name under the upgrade button
    // is what identifies it.
    auto* signal = Place(Node("UpgradeSignal", &upgrade->transform()), {1, 1}, {-8, -8}, {30, 30}, {1, 1});
    Fill(signal, Color{0.95f, 0.25f, 0.25f, 1});

    // The detail panel over the grid.
    auto* detail = Node("SpellViewPanel", r);
    detail->anchorMin = {0, 0};
    detail->anchorMax = {1, 1};
    detail->SetOffsetMin({40, 210});
    detail->SetOffsetMax({-40, -432});
    // The panel takes taps itself, so a tap beside its buttons does not reach the cards in the
    // grid underneath.
    Fill(detail, Color{0.05f, 0.05f, 0.09f, 0.97f}, true);
    // The component sits on the screen's root and not on the panel it controls, because the panel
    // is switched off below and would take the component with it.
    auto* armory = root->gameObject()->AddComponent<SpellArmoryManager>();
    armory->armoryPanel = detail->gameObject();
    auto* band = Place(Node("RarityBand", &detail->transform()), {0.5f, 1}, {0, 0}, {0, 12}, {0.5f, 1});
    // Place pins the band to a point with no width. Moving the anchors to both top corners
    // stretches it over the panel, where a size of 0 by 12 means full width and 12 units high.
    band->anchorMin = {0, 1};
    band->anchorMax = {1, 1};
    band->sizeDelta = {0, 12};
    armory->rarityFrameSecondary = Fill(band, Color::White());
    auto* detailFrame = Place(Node("IconFrame", &detail->transform()), {0, 1}, {30, -36}, {220, 220}, {0, 1});
    armory->rarityFrame = Fill(detailFrame, Color::White());
    auto* detailBase = Node("IconBase", &detailFrame->transform());
    // Insets of 8 and 14 inside the 220-unit frame leave a rarity border of 8 and an icon 192
    // units square.
    detailBase->StretchToParent({8, 8}, {-8, -8});
    Fill(detailBase, kCard);
    auto* detailIcon = Node("Icon", &detailFrame->transform());
    detailIcon->StretchToParent({14, 14}, {-14, -14});
    armory->spellIconImage = Fill(detailIcon, Color::White());
    armory->spellIconImage->preserveAspect = true;
    armory->spellNameText = Text(&detail->transform(), "Name", "", 46, kText, engine::TextAnchor::MiddleLeft);
    // The text column starts at 280, which is the frame's 30 + 220 plus a gap of 30.
    Place(armory->spellNameText->rectTransform(), {0, 1}, {280, -36}, {600, 60}, {0, 1});
    armory->rarityText = Text(&detail->transform(), "Rarity", "", 34, kText, engine::TextAnchor::MiddleLeft);
    Place(armory->rarityText->rectTransform(), {0, 1}, {280, -100}, {400, 44}, {0, 1});
    armory->spellLevelText = Text(&detail->transform(), "Level", "", 32, kGold, engine::TextAnchor::MiddleLeft);
    Place(armory->spellLevelText->rectTransform(), {0, 1}, {280, -150}, {300, 44}, {0, 1});
    armory->cooldownText = Text(&detail->transform(), "Cooldown", "", 32, kMuted, engine::TextAnchor::MiddleLeft);
    Place(armory->cooldownText->rectTransform(), {0, 1}, {580, -150}, {300, 44}, {0, 1});
    armory->spellDamageText = Text(&detail->transform(), "Damage", "", 32, kText, engine::TextAnchor::MiddleLeft);
    Place(armory->spellDamageText->rectTransform(), {0, 1}, {280, -200}, {600, 44}, {0, 1});
    engine::Label* description = Text(&detail->transform(), "Description", "", 32, kText, engine::TextAnchor::UpperLeft);
    // A description may run over several lines, so it wraps, and its font shrinks from 32 to 20 to
    // stay inside the 130-unit box.
    description->wordWrap = true;
    description->bold = false;
    description->autoSize = true;
    description->fontSizeMin = 20;
    description->fontSizeMax = 32;
    auto* descRect = description->rectTransform();
    descRect->anchorMin = {0, 1};
    descRect->anchorMax = {1, 1};
    descRect->pivot = {0.5f, 1};
    descRect->anchoredPosition = {0, -280};
    descRect->sizeDelta = {-60, 130};
    armory->spellDescriptionText = description;
    engine::Label* upgrades = Text(&detail->transform(), "UpgradeInfo", "", 28, kText, engine::TextAnchor::UpperLeft);
    upgrades->wordWrap = true;
    upgrades->bold = false;
    upgrades->autoSize = true;
    upgrades->fontSizeMin = 16;
    upgrades->fontSizeMax = 28;
    auto* upRect = upgrades->rectTransform();
    upRect->anchorMin = {0, 0};
    upRect->anchorMax = {1, 1};
    upRect->SetOffsetMin({30, 130});
    // The upgrade text takes what is left: it starts 15 units below the description, which ends at
    // 280 + 130 = 410, and stops 130 above the bottom, clear of the equip button's top at 108.
    upRect->SetOffsetMax({-30, -425});
    armory->spellUpgradeInfoText = upgrades;
    engine::Button* equip = MakeButton(&detail->transform(), "EquipSpell", "Equip", kGreen, 36);
    Place(engine::RectTransform::Of(equip->gameObject()), {0.5f, 0}, {0, 24}, {320, 84}, {0.5f, 0});
    armory->equipButton = equip;
    engine::Button* close = MakeButton(&detail->transform(), "CloseSpellView", "X", Color{0.4f, 0.2f, 0.22f, 1}, 36);
    Place(engine::RectTransform::Of(close->gameObject()), {1, 1}, {-16, -24}, {70, 70}, {1, 1});
    armory->closeButton = close;
    detail->gameObject()->SetActive(false);
    v.armory = armory;

    // The draw panel: a full-screen layer above the bar; a tap anywhere skips or closes.
    engine::Canvas* canvas = MyGame::BootUi::CreateOverlayCanvas("SpellDrawCanvas", 60, false);
    // This panel lives on its own canvas, so hiding the screen's root does not hide it;
    // v.drawPanel is the handle for that.
    auto* panel = Node("SpellDrawPanel", &canvas->transform());
    panel->StretchToParent();
    auto* dim = Fill(panel, Color{0.02f, 0.02f, 0.05f, 0.9f}, true);
    auto* panelButton = panel->gameObject()->AddComponent<engine::Button>();
    panelButton->SetTargetGraphic(dim);
    // The button spans the whole screen, and without this its backdrop would change tint on every
    // press.
    panelButton->transition = engine::SelectableTransition::None;
    engine::Label* drawTitle = Text(&panel->transform(), "Title", "Spells drawn", 60, kGold);
    Place(drawTitle->rectTransform(), {0.5f, 1}, {0, -260}, {900, 90}, {0.5f, 1});
    auto* list = Node("DrawList", &panel->transform());
    list->anchorMin = {0, 0};
    list->anchorMax = {1, 1};
    // The list stays above the hint, which reaches 250 + 50 = 300, and below the title, which ends
    // at 260 + 90 = 350 from the top.
    list->SetOffsetMin({30, 320});
    list->SetOffsetMax({-30, -380});
    auto* listGrid = list->gameObject()->AddComponent<engine::GridLayoutGroup>();
    // Matches the size of the draw card template. Five columns take 5 * 190 + 4 * 14 = 1006 units.
    listGrid->cellSize = {190, 250};
    listGrid->spacing = {14, 16};
    listGrid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    listGrid->constraintCount = 5;
    listGrid->childAlignment = engine::TextAnchor::MiddleCenter;
    engine::Label* tapHint = Text(&panel->transform(), "TapHint", "Tap to continue", 34, kMuted);
    Place(tapHint->rectTransform(), {0.5f, 0}, {0, 250}, {800, 50}, {0.5f, 0});
    engine::Button* closeDraw = MakeButton(&panel->transform(), "CloseDrawPanel", "OK", kButton, 40);
    Place(engine::RectTransform::Of(closeDraw->gameObject()), {0.5f, 0}, {0, 130}, {320, 100}, {0.5f, 0});
    panel->gameObject()->SetActive(false);
    v.drawPanel = panel->gameObject();

    GameObject* gridCard = BuildCardTemplate("SpellCard", 158, 210);
    // A separate template is needed because the icon, fonts and offsets are computed when the card
    // is built and would not follow a larger cell.
    GameObject* drawCard = BuildCardTemplate("SpellDrawCard", 190, 250);
    // Only the draw card is marked for pooling; the grid card gets no PooledId.
    auto* pooled = drawCard->AddComponent<PooledId>();
    pooled->tag = "SpellDrawButton";
    pooled->prewarm = 16;

    // The handover comes last, when all objects exist. The grid content, both templates, the draw
    // list, its OK button and the upgrade button are not in the returned Views, so these calls are
    // how the manager gets them.
    manager->screen.SetGrid(content, gridCard);
    manager->drawShow.SetObjects({panel->gameObject(), list, closeDraw, drawCard});
    manager->screen.SetUpgradeButton(upgrade);
    manager->screen.ForgetUpgradeSignal();
    manager->screen.SetArmory(armory);
    return v;
}

}  // namespace SpellScreen
