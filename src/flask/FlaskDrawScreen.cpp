/*
 * Builds the whole draw screen in code and handles the tap that keeps a card. The builder creates
 * each part under one full-screen panel, collects references to the parts in a local Views, then
 * moves that into the flask's draw panel and leaves the screen inactive. Card templates built here
 * carry a pick component on their button; at tap time it finds its own card and the running flask,
 * so pooled copies need no wiring. The pick and the rest of the game share the selection through
 * Card::currentlySelectedCard.
 */
#include "flask/FlaskDrawScreen.h"

#include <string>

#include "app/pools/PooledId.h"
#include "app/ui/ButtonHighlightManager.h"
#include "cards/Card.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiFactory.h"
#include "flask/FlaskManagerBody.h"

void FlaskCardPick::OnPointerClick(engine::PointerEventData&) {
    Card* card = GetComponentInParent<Card>();
    FlaskManagerBody* flask = FlaskManagerBody::Running();
    if (!card || !flask) return;
    if (Card::currentlySelectedCard != card) {
        // The gamble card is taken as it lies; a dealt card is picked by a tap first.
        if (!card->isGambleCard) return;
        // SaveSelectedCard is passed no card, so the selection has to name this one before the
        // call.
        Card::currentlySelectedCard = card;
    }
    flask->SaveSelectedCard();
}

namespace {

using engine::Color;
using engine::GameObject;
using engine::UiFactory;
using engine::Vector2;

constexpr Color kBackdrop{0.02f, 0.03f, 0.07f, 0.92f};
constexpr Color kPanel{0.09f, 0.1f, 0.17f, 0.96f};
constexpr Color kKeep{0.25f, 0.7f, 0.45f, 1};
constexpr Color kGold{1.0f, 0.78f, 0.3f, 1};

// Reuses the object's rect or adds one, and leaves anchors and pivot alone: the position counts
// from whatever anchors the object already has.
engine::RectTransform* Place(GameObject* go, Vector2 position, Vector2 size) {
    auto* rect = engine::RectTransform::Of(go);
    if (!rect) rect = go->AddComponent<engine::RectTransform>();
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return rect;
}

engine::Label* MakeLabel(engine::Transform* parent, const std::string& name, const std::string& text, float size,
                         Vector2 position, Vector2 box) {
    auto* label = UiFactory::CreateLabel(name, parent, text, size);
    Place(label->gameObject(), position, box);
    label->alignment = engine::TextAnchor::MiddleCenter;
    // Text must not catch the pointer, or it would take taps meant for the button or tab beneath
    // it.
    label->raycastTarget = false;
    return label;
}

engine::Button* MakeButton(engine::Transform* parent, const std::string& name, const std::string& text,
                           Vector2 position, Vector2 size, Color color, float fontSize) {
    auto* button = UiFactory::CreateButton(name, parent, text);
    Place(button->gameObject(), position, size);
    if (auto* image = button->gameObject()->GetComponent<engine::Image>()) {
        image->color = color;
        image->spriteName = "rounded_box";
    }
    // The caption is found by its child name, "Label". The inner `text` hides the string
    // parameter, which has already been used by this point.
    if (auto* label = button->transform().Find("Label")) {
        auto* text = label->gameObject()->GetComponent<engine::Label>();
        text->fontSize = fontSize;
        text->bold = true;
        text->color = Color{0.06f, 0.07f, 0.12f, 1};
    }
    return button;
}

// A toggle drawn as a labelled tab: its background is the tint, no check mark.
engine::Toggle* MakeTab(engine::Transform* parent, const std::string& name, const std::string& text, Vector2 position,
                        Vector2 size) {
    engine::Toggle* toggle = UiFactory::CreateToggle(name, parent, false);
    Place(toggle->gameObject(), position, size);
    if (auto* bg = toggle->transform().Find("Background")) {
        auto* image = bg->gameObject()->GetComponent<engine::Image>();
        image->spriteName = "rounded_box";
        image->color = Color{0.35f, 0.38f, 0.5f, 1};
        if (auto* check = bg->Find("Checkmark")) check->gameObject()->SetActive(false);
        // Parented to the background and given the tab's full size, so the caption stays centred
        // on the tint.
        auto* label = MakeLabel(bg, "Label", text, 30, {0, 0}, size);
        label->bold = true;
    }
    return toggle;
}

// The dealt card: the card view plus a "Keep" button shown while it is selected.
GameObject* MakeDrawCardTemplate(const std::string& name, const std::string& poolTag, bool keepAlwaysShown) {
    GameObject* root = Card::CreateTemplate(name, nullptr);
    auto* id = root->AddComponent<PooledId>();
    id->tag = poolTag;
    id->prewarm = 0;
    auto* keep = UiFactory::CreateImage("Keep", &root->transform(), kKeep);
    keep->spriteName = "rounded_box";
    auto* rect = keep->rectTransform();
    // Anchored to the card's bottom middle with the pivot on the button's own top edge, so the
    // button hangs outside the card: its top is 8 units below the card's edge and its bottom 72
    // below (8 + 64).
    rect->anchorMin = rect->anchorMax = {0.5f, 0};
    rect->pivot = {0.5f, 1};
    rect->anchoredPosition = {0, -8};
    rect->sizeDelta = {200, 64};
    auto* label = MakeLabel(&keep->transform(), "Label", keepAlwaysShown ? "Take" : "Keep", 32, {0, 0}, {200, 64});
    label->bold = true;
    label->color = Color{0.05f, 0.08f, 0.1f, 1};
    // Sits on the button, not on the card's root, so only a tap on the button keeps the card; the
    // handler searches upward to reach the Card.
    keep->gameObject()->AddComponent<FlaskCardPick>();
    // The button hangs under its card, over the cards dealt below it: it draws and takes
    // taps above the whole draw screen (110).
    auto* front = keep->gameObject()->AddComponent<engine::Canvas>();
    // Without the override the nested canvas would sort with its parent and the order below would
    // have no effect. The order must stay above the screen's own.
    front->overrideSorting = true;
    front->sortingOrder = 111;
    // Handing the button to the card as its selection text ties its visibility to being selected.
    // The gamble card's button is not handed over, so selection does not govern it.
    if (!keepAlwaysShown) root->GetComponent<Card>()->selectionText = keep->gameObject();
    return root;
}

// An empty node that only marks a place for a dealt card; all three slots share one size.
engine::RectTransform* Slot(engine::Transform* parent, const std::string& name, Vector2 position) {
    auto* slot = UiFactory::CreateNode(name, parent);
    Place(slot->gameObject(), position, {300, 420});
    return slot;
}

}  // namespace

// Needs a flask whose tuning can already be read, and a canvas. The flask bottle and the main
// button bar are looked up during the build, so they must exist beforehand for the Spirit Moth's
// start and drop points to be set.
void BuildFlaskDrawScreen(FlaskManagerBody* flask, engine::Transform* canvas) {
    // The screen covers the game (and the bottom bar) until a card is kept.
    auto* panel = UiFactory::CreateImage("CardSpawnPanel", canvas, kBackdrop);
    panel->rectTransform()->StretchToParent();
    auto* layer = panel->gameObject()->AddComponent<engine::Canvas>();
    layer->overrideSorting = true;
    layer->sortingOrder = 110;
    engine::Transform* root = &panel->transform();
    FlaskDrawPanel::Views v;
    v.spawnPanel = panel->gameObject();

    // The legend of draw rates, with its level browser.
    auto* legend = UiFactory::CreateImage("LegendPanel", root, kPanel);
    legend->spriteName = "rounded_box";
    Place(legend->gameObject(), {0, 720}, {980, 300});
    v.legendPanel = legend->gameObject();
    auto* legendText = MakeLabel(&legend->transform(), "LegendText", "", 34, {0, 0}, {820, 280});
    legendText->wordWrap = false;
    v.legendText = legendText;
    v.levelLeftButton = MakeButton(&legend->transform(), "LevelLeft", "<", {-440, 0}, {80, 120},
                                        Color{0.55f, 0.6f, 0.75f, 1}, 44);
    v.levelRightButton = MakeButton(&legend->transform(), "LevelRight", ">", {440, 0}, {80, 120},
                                         Color{0.55f, 0.6f, 0.75f, 1}, 44);

    // The flask-level panel: draws made toward the next level.
    auto* levelPanel = UiFactory::CreateNode("CardLevelPanel", root);
    Place(levelPanel->gameObject(), {0, 540}, {700, 60});
    v.cardLevelPanelRect = levelPanel;
    v.xpPanelContainer = levelPanel->gameObject();
    engine::Slider* progress = UiFactory::CreateSlider("LevelProgress", &levelPanel->transform());
    Place(progress->gameObject(), {-60, 0}, {540, 30});
    // The bar is a read-out: it can't be dragged, and with no transition it does not take on a
    // disabled tint.
    progress->interactable = false;
    progress->transition = engine::SelectableTransition::None;
    if (progress->fillRect())
        if (auto* fill = progress->fillRect()->gameObject()->GetComponent<engine::Image>()) fill->color = kGold;
    v.xpProgressSlider = progress;
    v.xpPercentageText = MakeLabel(&levelPanel->transform(), "LevelPercent", "0%", 32, {290, 0}, {120, 50});

    // The dealt cards: one on top, two below.
    auto* cards = UiFactory::CreateNode("CardContainer", root);
    Place(cards->gameObject(), {0, 110}, {1000, 820});
    v.normalcardContainer = cards;
    // The bottom pair sit at x -165 and 165; at 300 wide that leaves a gap of 30. The top slot's
    // lower edge is at -10 (200 - 210) and the bottom slots' upper edge at 5 (-205 + 210), so the
    // rows overlap by 15.
    v.portraitTopSlot = Slot(&cards->transform(), "SlotTop", {0, 200});
    v.portraitBottomLeftSlot = Slot(&cards->transform(), "SlotBottomLeft", {-165, -205});
    v.portraitBottomRightSlot = Slot(&cards->transform(), "SlotBottomRight", {165, -205});
    auto* gamble = UiFactory::CreateNode("GambleContainer", root);
    Place(gamble->gameObject(), {0, -500}, {320, 420});
    // Scaled as a whole, so the 320 by 420 box shows as 256 by 336.
    gamble->transform().SetLocalScale({0.8f, 0.8f, 1});
    v.gambleCardContainer = gamble;

    // The equipped cards, over the gamble card's place while it is open.
    auto* preview = UiFactory::CreateImage("EquippedPreview", root, kPanel);
    preview->spriteName = "rounded_box";
    Place(preview->gameObject(), {0, -500}, {1000, 330});
    auto* previewCards = UiFactory::CreateNode("EquippedPreviewCards", &preview->transform());
    Place(previewCards->gameObject(), {0, 0}, {980, 320});
    auto* row = previewCards->gameObject()->AddComponent<engine::HorizontalLayoutGroup>();
    // Negative spacing makes neighbours overlap by 120 units, 84 on screen once the row is scaled
    // by 0.7.
    row->spacing = -120;
    row->childAlignment = engine::TextAnchor::MiddleCenter;
    // Keeps the cards bunched in the middle; forced expansion would spread them over the full 980
    // width.
    row->childForceExpandWidth = false;
    previewCards->transform().SetLocalScale({0.7f, 0.7f, 1});
    v.equippedPreviewPanel = preview->gameObject();
    v.equippedPreviewContainer = previewCards;
    // Starts closed, in step with the panel's equippedPreviewVisible_, which begins false.
    preview->gameObject()->SetActive(false);

    // Controls along the bottom: loadout tabs, the two views, the reroll.
    auto* controls = UiFactory::CreateNode("DrawControls", root);
    Place(controls->gameObject(), {0, -800}, {1040, 110});
    auto* tabs = UiFactory::CreateNode("LoadoutTabs", &controls->transform());
    Place(tabs->gameObject(), {-330, 0}, {380, 90});
    auto* tabGroup = tabs->gameObject()->AddComponent<engine::ToggleGroup>();
    v.loadoutTabBar = tabs->gameObject();
    for (int i = 0; i < 3; ++i) {
        // Names and captions count from 1, the toggle list from 0. Centres fall at -125, 0 and
        // 125, so 115-wide tabs stand 10 apart.
        engine::Toggle* tab = MakeTab(&tabs->transform(), "LoadoutTab" + std::to_string(i + 1), std::to_string(i + 1),
                                      {-125.0f + 125.0f * static_cast<float>(i), 0}, {115, 80});
        tab->SetGroup(tabGroup);
        v.loadoutTabToggles.emplace_back(tab);
    }
    // A separate group from the loadout tabs: at most one of the two views is on, and switching
    // off is allowed so both can be closed.
    auto* viewGroup = controls->gameObject()->AddComponent<engine::ToggleGroup>();
    viewGroup->allowSwitchOff = true;
    v.equippedPreviewToggle = MakeTab(&controls->transform(), "EquippedToggle", "Equipped", {40, 0}, {190, 80});
    v.xpPanelToggle = MakeTab(&controls->transform(), "LevelToggle", "Level", {245, 0}, {170, 80});
    v.equippedPreviewToggle->SetGroup(viewGroup);
    v.xpPanelToggle->SetGroup(viewGroup);
    auto* reroll = UiFactory::CreateNode("RerollContainer", &controls->transform());
    Place(reroll->gameObject(), {435, 0}, {200, 90});
    v.rerollContainer = reroll->gameObject();
    v.rerollContainerRect = reroll;
    // The cost in this caption is read from the tuning once, as the screen is built.
    v.rerollButton = MakeButton(&reroll->transform(), "RerollButton",
                                     "Reroll <sprite name=\"DragonEssence\"> " + std::to_string(flask->Tuning().dragonRerollCost),
                                     {0, 0}, {200, 80}, kGold, 28);
    // Listing the two parent objects covers the legend's arrows and the tabs, toggles and reroll
    // inside the controls. The level panel and the card containers are not in the list.
    v.uiFadeTargets = {legend->gameObject(), controls->gameObject()};

    // Card templates (pooled by their tags).
    v.cardTemplate = MakeDrawCardTemplate("FlaskDrawCard", "FlaskDrawCard", false);
    v.gambleCardTemplate = MakeDrawCardTemplate("FlaskGambleCard", "FlaskGambleCard", true);
    // The preview card is the plain card view with no pick button, so an equipped card shown in
    // the row can't be kept from there.
    GameObject* statsTemplate = Card::CreateTemplate("FlaskPreviewCard", nullptr);
    statsTemplate->AddComponent<PooledId>()->tag = "FlaskPreviewCard";
    v.cardStatsTemplate = statsTemplate;

    // The Spirit Moth shows its card beside the flask before it flies home, low enough to
    // clear the top strip.
    if (engine::Transform* bottle = canvas->FindDeep("SoulFlask")) {
        // Parented to the canvas rather than the draw panel, so it stays active while the draw
        // screen is closed.
        auto* start = UiFactory::CreateNode("SpiritMothCardStart", canvas);
        const auto* flaskRect = engine::RectTransform::Of(bottle->gameObject());
        // Offset from the flask's own position: a flask at (100, -300) puts the start at (360,
        // -370).
        Place(start->gameObject(), flaskRect ? flaskRect->anchoredPosition + Vector2{260, -70} : Vector2{0, 0}, {10, 10});
        if (flaskRect) start->anchorMin = start->anchorMax = flaskRect->anchorMin;  // beside it on any screen
        v.spiritMothCardStartPoint = start;
        v.flaskObject = bottle->gameObject();
    }
    // The inventory button is taken by position, the fourth main toggle, so reordering the bar
    // changes where the moth's card flies. With fewer than four toggles, or an empty entry, the
    // link keeps what it had.
    if (auto* bar = ButtonHighlightManager::Instance)
        if (bar->mainToggles.size() > 3 && bar->mainToggles[3])
            flask->links.SetInventoryButton(engine::RectTransform::Of(bar->mainToggles[3]->gameObject()));
    // Read back after the block above, so it picks up the button just set.
    v.spiritMothCardDropTarget = flask->links.InventoryButton();
    // The views are moved out here, so every field must be filled before this line and none read
    // after it.
    flask->drawPanel.Bind(std::move(v));
    panel->gameObject()->SetActive(false);
}
