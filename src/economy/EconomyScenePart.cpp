// The economy in the game scene: the currency holders, their labels and pools, the quest
// button with its sliding panel, and the gold coins the field places.
#include <string>

#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/pools/PoolBootstrapper.h"
#include "app/ui/ButtonHighlightManager.h"
#include "app/ui/PanelLayer.h"
#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "economy/CurrencyManager.h"
#include "economy/CurrencyQuests.h"
#include "economy/DragonEssenceHUD.h"
#include "economy/DragonEssenceManager.h"
#include "economy/EssenceDropAggregator.h"
#include "economy/EssenceText.h"
#include "economy/FloatingDragonEssenceText.h"
#include "economy/GoldCoinScript.h"
#include "economy/GoldGainText.h"
#include "economy/GoldManager.h"
#include "rewards/LootBoxManager.h"
#include "rewards/SandglassManager.h"
#include "rewards/quests/CurrencyRewardPopup.h"
#include "rewards/quests/QuestLineUI.h"
#include "rewards/quests/QuestStackBlockManager.h"
#include "rewards/quests/QuestUI.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFactory.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

constexpr Color kPanel{0.09f, 0.08f, 0.14f, 0.94f};
constexpr Color kLine{0.2f, 0.18f, 0.3f, 1};
// Handed to CurrencyManager as colorNoQuest as well, so it has to stay the colour the quest
// button's image is built with; the claim buttons and the chosen tab's underline share it.
constexpr Color kButton{0.36f, 0.22f, 0.62f, 1};
constexpr Color kShardColor{0.78f, 0.6f, 1.0f, 1};
// The same three numbers stand as a literal in EssenceDropAggregator::Template for the floating
// gain text; change both together to keep the gain and the balance alike.
constexpr Color kEssenceColor{0.55f, 0.95f, 0.75f, 1};
constexpr Color kDragonColor{0.25f, 0.8f, 1.0f, 1};

// Reuses the RectTransform when there is one and adds it otherwise, so bare objects and templates
// can go through the same call as factory-made ones. Anchors and pivot are left alone: size is the
// drawn size only while both anchors coincide, so a stretched rect takes StretchToParent instead.
engine::RectTransform* Place(GameObject* go, Vector2 position, Vector2 size) {
    auto* rect = go->GetComponent<engine::RectTransform>();
    if (!rect) rect = go->AddComponent<engine::RectTransform>();
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return rect;
}

engine::Label* MakeLabel(engine::Transform* parent, const std::string& name, const std::string& text, float size,
                         Vector2 position, Vector2 box, engine::TextAnchor align = engine::TextAnchor::MiddleCenter) {
    auto* label = engine::UiFactory::CreateLabel(name, parent, text, size);
    Place(label->gameObject(), position, box);
    label->alignment = align;
    // Text must not take taps: a caption lying over a button would otherwise catch the press meant
    // for the button under it.
    label->raycastTarget = false;
    return label;
}

// The names are what ties these shapes to their users: icons, popups and the tokens of
// EssenceDropAggregator ask for a sprite by string, so renaming one here means changing those
// strings too.
void RegisterSprites() {
    using engine::ShapeSpec;
    engine::SpriteRegistry::RegisterGenerated(
        "SoulShardCurrency",
        ShapeSpec::Polygon(Color::FromBytes(176, 110, 255), {{0.5f, 0.0f}, {0.95f, 0.5f}, {0.5f, 1.0f}, {0.05f, 0.5f}})
            .Outlined(Color::FromBytes(70, 30, 120), 3));
    engine::SpriteRegistry::RegisterGenerated(
        "TicketSymbol", ShapeSpec::RoundedBox(Color::FromBytes(255, 196, 60), 64, 44, 0.3f).Outlined(Color::FromBytes(150, 90, 20), 3));
    engine::SpriteRegistry::RegisterGenerated(
        "goldcoin_0", ShapeSpec::Circle(Color::FromBytes(250, 200, 40), 64).Outlined(Color::FromBytes(150, 100, 20), 4));
    engine::SpriteRegistry::RegisterGenerated(
        "essence_token", ShapeSpec::Circle(Color::FromBytes(120, 255, 190), 48).Outlined(Color::FromBytes(30, 110, 80), 3));
}

// Marks a template for pooling. The tag has to equal the one its pool is registered under, which
// is why the callers pass the PoolTag constants rather than text of their own.
PooledId* Pooled(GameObject* t, const char* tag, int prewarm) {
    auto* id = t->AddComponent<PooledId>();
    id->tag = tag;
    id->prewarm = prewarm;
    id->expandable = true;
    return id;
}

GameObject* GoldGainTextTemplate() {
    auto* t = GameObject::CreateTemplate("GoldGainText");
    Pooled(t, GoldGainText::PoolTag, 6);
    Place(t, {}, {320, 70});
    // Switched off on the group, which covers children too, so a gain floating over the interface
    // does not swallow taps.
    t->AddComponent<engine::PanelGroup>()->blocksRaycasts = false;
    auto* label = t->AddComponent<engine::Label>();
    label->fontSize = 46;
    label->bold = true;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->wordWrap = false;
    label->raycastTarget = false;
    label->color = Color{1.0f, 0.86f, 0.3f, 1};
    t->AddComponent<GoldGainText>();
    return t;
}

GameObject* RewardPopupTemplate() {
    auto* t = GameObject::CreateTemplate("RewardText");
    Pooled(t, QuestLineUI::RewardTextPoolTag, 2);
    Place(t, {}, {300, 70});
    t->AddComponent<engine::PanelGroup>()->blocksRaycasts = false;
    auto* popup = t->AddComponent<CurrencyRewardPopup>();
    // Right-aligned against the icon: the label's box ends at -20 + 110 = 90 and the icon starts
    // at 115 - 28 = 87, so a longer amount grows leftwards and the icon keeps its place.
    popup->amountLabel = MakeLabel(&t->transform(), "Amount", "", 50, {-20, 0}, {220, 70}, engine::TextAnchor::MiddleRight);
    popup->amountLabel->bold = true;
    auto* icon = engine::UiFactory::CreateImage("Icon", &t->transform());
    Place(icon->gameObject(), {115, 0}, {56, 56});
    icon->raycastTarget = false;
    popup->icon = icon;
    popup->soulShardSprite = "SoulShardCurrency";
    popup->ticketSprite = "TicketSymbol";
    return t;
}

GameObject* StackBlockTemplate() {
    auto* t = GameObject::CreateTemplate("QuestStackBlock");
    Pooled(t, QuestStackBlockManager::PoolTag, 35);
    Place(t, {}, {44, 22});
    auto* image = t->AddComponent<engine::Image>();
    image->raycastTarget = false;
    auto* layout = t->AddComponent<engine::LayoutElement>();
    // Kept equal to the rect's size above, so a block looks the same whether a layout group reads
    // the rect or the preferred size.
    layout->preferredWidth = 44;
    layout->preferredHeight = 22;
    return t;
}

// One quest line: name and progress, reward, claim button, the stack row.
GameObject* QuestLineTemplate() {
    auto* t = GameObject::CreateTemplate("QuestLine");
    Place(t, {}, {860, 170});
    auto* back = t->AddComponent<engine::Image>();
    back->color = Color::White();
    auto* layout = t->AddComponent<engine::LayoutElement>();
    // The list sizes its lines by this preferred height, so it has to change together with the
    // rect's height above.
    layout->preferredHeight = 170;
    auto* line = t->AddComponent<QuestLineUI>();
    line->background = back;
    line->normalColor = kLine;
    line->completedColor = Color{0.3f, 0.3f, 0.32f, 1};
    // Text and button share the line's width without touching: the texts run from -110 - 300 =
    // -410 to 190, and the claim button from 320 - 90 = 230 to 410. Widen one only by narrowing
    // the other.
    line->questText = MakeLabel(&t->transform(), "QuestText", "", 38, {-110, 38}, {600, 70}, engine::TextAnchor::MiddleLeft);
    line->rewardAmountText =
        MakeLabel(&t->transform(), "Reward", "", 32, {-110, -16}, {600, 50}, engine::TextAnchor::MiddleLeft);
    line->rewardAmountText->color = Color{0.85f, 0.8f, 1.0f, 1};
    auto* claim = engine::UiFactory::CreateButton("ClaimButton", &t->transform(), "Claim");
    Place(claim->gameObject(), {320, 0}, {180, 100});
    if (auto* image = claim->gameObject()->GetComponent<engine::Image>()) image->color = kButton;
    if (auto* label = claim->gameObject()->GetComponentInChildren<engine::Label>()) {
        label->fontSize = 40;
        label->bold = true;
        label->color = Color::White();
    }
    line->claimButton = claim;
    auto* row = GameObject::Create("StackRow", &t->transform());
    Place(row, {-250, -58}, {300, 26});
    // The group only spaces the blocks and neither stretches nor resizes them, so each keeps its
    // own 44 units. Five blocks take 5 * 44 + 4 * 8 = 252 of the row's 300; a sixth would need
    // 304.
    auto* rowLayout = row->AddComponent<engine::HorizontalLayoutGroup>();
    rowLayout->spacing = 8;
    rowLayout->childForceExpandWidth = false;
    rowLayout->childControlWidth = false;
    // The manager sits on the row it fills, and the row starts empty: the blocks have a pool of
    // their own under QuestStackBlockManager::PoolTag instead of being part of this template.
    auto* blocks = row->AddComponent<QuestStackBlockManager>();
    blocks->stackBlockContainer = row;
    line->stackBlockManager = blocks;
    return t;
}

// Builds one scrolling list and hands back two things: the scroll view as the result and, through
// content, the object the quest lines go under. The fitter makes the content as tall as its lines:
// five take 5 * 170 + 4 * 12 = 898 and fit the 940-unit view, six take 1080 and scroll.
engine::ScrollView* QuestList(engine::Transform* parent, const char* name, GameObject*& content) {
    auto* scroll = engine::UiFactory::CreateScrollView(name, parent);
    Place(scroll->gameObject(), {0, -100}, {880, 940});
    scroll->horizontal = false;
    content = scroll->content()->gameObject();
    auto* list = content->AddComponent<engine::VerticalLayoutGroup>();
    list->spacing = 12;
    list->childForceExpandHeight = false;
    content->AddComponent<engine::ContentSizeFitter>()->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    // BuildQuestPanel fetches this group with GetComponent to give QuestUI a handle on the whole
    // list; without it that pointer would be null.
    scroll->gameObject()->AddComponent<engine::PanelGroup>();
    return scroll;
}

// A tab: its background takes the tab tint, its mark is an underline while chosen.
engine::Toggle* Tab(engine::Transform* parent, const char* name, const char* text, float x, engine::Image*& back) {
    auto* toggle = engine::UiFactory::CreateToggle(name, parent);
    Place(toggle->gameObject(), {x, 420}, {400, 90});
    // Null when the toggle's target graphic is not an Image, so a caller can't count on back being
    // set.
    back = dynamic_cast<engine::Image*>(toggle->targetGraphic());
    if (auto* mark = toggle->graphic()) {
        mark->color = kButton;
        // Insets of 8 at the sides and 80 from the top leave a strip 384 wide and 10 high along
        // the bottom edge of the 400 by 90 tab.
        mark->rectTransform()->StretchToParent({8, 0}, {-8, -80});
    }
    MakeLabel(&toggle->transform(), "Label", text, 40, {}, {380, 80})->color = Color::Black();
    return toggle;
}

// Where the quest button stands in a scene without the shell's place for it.
struct QuestButtonTuning {
    float x = 430.0f;
    float y = 600.0f;
};

// Built once, on the first call, and then shared. The field names are only the tail of the key:
// the caller's prefix "questButton." makes "x" the key "questButton.x". The last two numbers are
// the range a value may take.
const MyGame::TuningTable<QuestButtonTuning>& QuestButtonTable() {
    using T = MyGame::TuningTable<QuestButtonTuning>;
    static const T table{
        T::Field("x", &QuestButtonTuning::x, -5000.0f, 5000.0f),
        T::Field("y", &QuestButtonTuning::y, -5000.0f, 5000.0f),
    };
    return table;
}

// The panel's slide, over the panel's own defaults (it slides along x only).
const MyGame::TuningTable<QuestUI>& QuestPanelTable() {
    using T = MyGame::TuningTable<QuestUI>;
    // slideOffset.x is a member of a member, which a plain member pointer can't reach, so that
    // field uses a function returning a reference to it.
    static const T table{
        T::Field("animationDuration", &QuestUI::animationDuration, 0.0f, 60.0f),
        T::Field("slideOffsetX", [](QuestUI& ui) -> float& { return ui.slideOffset.x; }, -5000.0f, 5000.0f),
    };
    return table;
}

// The balance column's place and row pitch.
struct CurrencyLabelsTuning {
    float x = 360.0f;      // the icons' centre
    float y = 850.0f;      // the first row, under the frame-rate readout
    float rowStep = 64.0f;
};

const MyGame::TuningTable<CurrencyLabelsTuning>& CurrencyLabelsTable() {
    using T = MyGame::TuningTable<CurrencyLabelsTuning>;
    static const T table{
        T::Field("x", &CurrencyLabelsTuning::x, -5000.0f, 5000.0f),
        T::Field("y", &CurrencyLabelsTuning::y, -5000.0f, 5000.0f),
        T::Field("rowStep", &CurrencyLabelsTuning::rowStep, -1000.0f, 1000.0f),
    };
    return table;
}

// The holders' starting numbers.
struct EconomyTuning {
    int dailyCompletionTicketReward = 1;
    int startEssences = 0;
};

// These names carry their group themselves, since this table is applied without a prefix; adding
// one at the call would change every key.
const MyGame::TuningTable<EconomyTuning>& EconomyTable() {
    using T = MyGame::TuningTable<EconomyTuning>;
    static const T table{
        T::Field("quests.dailyCompletionTicketReward", &EconomyTuning::dailyCompletionTicketReward, 0, 1000000),
        T::Field("dragonEssence.startEssences", &EconomyTuning::startEssences, 0, 1000000000),
    };
    return table;
}

// Its target is the drop component itself, not a separate tuning struct, so the component's own
// addDelay is the default.
const MyGame::TuningTable<EssenceDropAggregator>& EssenceDropTable() {
    using T = MyGame::TuningTable<EssenceDropAggregator>;
    static const T table{T::Field("essenceDrop.addDelay", &EssenceDropAggregator::addDelay, 0.0f, 60.0f)};
    return table;
}

// Builds the quest button, the panel with its tabs and lists, then the QuestUI that drives them,
// and last gives CurrencyManager the button and its ping. The holder of QuestUI is an empty object
// apart from both, so it doesn't depend on the panel being shown.
void BuildQuestPanel(engine::Transform* root, const MyGame::DataFile& data) {
    auto* holder = GameObject::Create("QuestUI", root);
    Place(holder, {}, {0, 0});

    // The shell keeps a place for the button in its column of HUD buttons; without one it
    // stands where the data puts it.
    engine::Transform* place = root->FindDeep("HudPlace_Quests");
    // Searched in two steps: under this canvas first, then through the whole scene by name. When
    // both fail, place stays null and the button becomes a child of root.
    if (!place)  // the places live on the shell's own canvas
        if (GameObject* shellPlace = GameObject::Find("HudPlace_Quests")) place = &shellPlace->transform();
    auto* buttonImage = engine::UiFactory::CreateImage("QuestButton", place ? place : root, kButton);
    if (place) {
        // In the shell's column the place decides position and size, so the tuned coordinates are
        // read only in the other branch and have no effect here.
        buttonImage->rectTransform()->StretchToParent();
    } else {
        QuestButtonTuning at;
        MyGame::ApplyTuning(data, QuestButtonTable(), at, "questButton.");
        Place(buttonImage->gameObject(), {at.x, at.y}, {190, 90});
    }
    auto* button = buttonImage->gameObject()->AddComponent<engine::Button>();
    button->SetTargetGraphic(buttonImage);
    // The caption is smaller inside the shell's place, 22 against 36 on the free-standing 190 by
    // 90 button. Its zero box doesn't matter, as the stretch on the next line replaces it.
    auto* caption = MakeLabel(&buttonImage->transform(), "Label", "Quests", place ? 22 : 36, {}, {0, 0});
    caption->rectTransform()->StretchToParent();
    caption->bold = true;
    auto* ping = engine::UiFactory::CreateImage("Ping", &buttonImage->transform(), Color{1, 0.25f, 0.2f, 1});
    auto* pingRect = ping->rectTransform();
    // Anchors and pivot all sit in the button's top right corner, so the dot stays there at any
    // button size, reaching 4 units past both edges.
    pingRect->anchorMin = pingRect->anchorMax = pingRect->pivot = {1, 1};
    pingRect->anchoredPosition = {4, 4};
    pingRect->sizeDelta = {24, 24};
    ping->raycastTarget = false;

    // The panel fades in over the screens with its shade, which takes every tap beside it.
    PanelLayer* layer = PanelLayer::Create("QuestsPanelLayer", root);
    // The fade group belongs to the layer while the rect that slides is the panel inside it, so
    // the shade can fade together with the panel without moving along with it.
    auto* group = layer->gameObject()->AddComponent<engine::PanelGroup>();
    auto* panelImage = engine::UiFactory::CreateImage("QuestsPanel", &layer->transform(), kPanel);
    auto* panel = Place(panelImage->gameObject(), {0, -100}, {940, 1160});
    MakeLabel(&panelImage->transform(), "Title", "Quests", 60, {0, 520}, {600, 80})->bold = true;
    auto* close = engine::UiFactory::CreateButton("CloseButton", &panelImage->transform(), "X");
    Place(close->gameObject(), {410, 520}, {80, 80});

    engine::Image* repeatableBack = nullptr;
    engine::Image* dailyBack = nullptr;
    // The tabs are 400 wide and centred at -215 and 215, which leaves a gap of 30 between them.
    // Their lower edge at 420 - 45 = 375 lies just above the lists' top edge at -100 + 470 = 370.
    auto* repeatableTab = Tab(&panelImage->transform(), "RepeatableTab", "Repeatable", -215, repeatableBack);
    auto* dailyTab = Tab(&panelImage->transform(), "DailyTab", "Daily", 215, dailyBack);

    GameObject* repeatableContent = nullptr;
    GameObject* dailyContent = nullptr;
    // Both lists take the same place on the panel, one over the other, so QuestUI is given a group
    // for each to tell them apart.
    auto* repeatableScroll = QuestList(&panelImage->transform(), "RepeatableQuests", repeatableContent);
    auto* dailyScroll = QuestList(&panelImage->transform(), "DailyQuests", dailyContent);

    auto* ui = holder->AddComponent<QuestUI>();
    ui->questsPanelRectTransform = panel;
    ui->questsPanelCanvasGroup = group;
    ui->panelLayer = layer;
    ui->toggleQuestsPanelButton = button;
    MyGame::ApplyTuning(data, QuestPanelTable(), *ui, "questPanel.");
    // Runs after the tuning so that it keeps the tuned x and clears y and z, whatever the
    // component's defaults hold for them.
    ui->slideOffset = {ui->slideOffset.x, 0, 0};
    // A template and not a line on screen: QuestUI gets it as the prefab for the lines of both
    // lists.
    ui->questLinePrefab = QuestLineTemplate();
    ui->repeatableQuestListContainer = repeatableContent;
    ui->dailyQuestListContainer = dailyContent;
    ui->repeatableQuestScrollRect = repeatableScroll;
    ui->dailyQuestScrollRect = dailyScroll;
    ui->repeatableQuestsCanvasGroup = repeatableScroll->gameObject()->GetComponent<engine::PanelGroup>();
    ui->dailyQuestsCanvasGroup = dailyScroll->gameObject()->GetComponent<engine::PanelGroup>();
    ui->repeatableQuestToggle = repeatableTab;
    ui->dailyQuestToggle = dailyTab;
    ui->repeatableToggleBackground = repeatableBack;
    ui->dailyToggleBackground = dailyBack;
    ui->closeButton = close;

    // The book was created by the earlier part, before this button existed, so its references are
    // filled in here. Without a book the panel is still built, but nothing recolours the button or
    // switches the ping.
    if (CurrencyManager* book = CurrencyManager::Instance) {
        book->panelButtonImage = buttonImage;
        book->colorQuestReady = Color{0.62f, 0.36f, 0.95f, 1};
        book->colorNoQuest = kButton;
        book->pingSignal = ping->gameObject();
        // Comes last because it needs the image, both colours and the ping set above; it brings
        // the new button in line with the current state of the quests.
        book->UpdatePingSignal();
    }
}

// Balances in a column at the top right, beside the world title: an icon, then the number.
// The column follows the top right corner, as the button column under it does.
void BuildCurrencyLabels(engine::Transform* canvas, const MyGame::DataFile& data) {
    auto* root = &engine::UiFactory::CreateEdgePin("HudCurrencyColumn", canvas, {1, 1})->transform();
    CurrencyLabelsTuning labels;
    MyGame::ApplyTuning(data, CurrencyLabelsTable(), labels, "currencyLabels.");
    const float x = labels.x;
    const float y = labels.y;
    const float step = labels.rowStep;
    const Vector2 box{140, 60};  // ends inside the screen's right edge at the default place
    // The text starts 34 units right of the icon's centre, and half the box is added because
    // positions are centres: 360 + 34 + 70 = 464. The icon ends at 384 and the text begins at 394,
    // a gap of 10 that holds for any tuned x.
    const float labelX = x + 34 + box.x * 0.5f;
    // The longest balances ("999.99Dd", "99999") shrink to their box rather than wrap.
    auto fit = [](engine::Label* label) {
        label->autoSize = true;
        label->fontSizeMin = 26;
        label->fontSizeMax = 44;
        label->wordWrap = false;
    };
    // Puts an icon in the row given by index, counted downwards: with the defaults the rows lie at
    // 850, 786 and 722. The number beside it is placed separately, so its y must use the same
    // multiple of step. A row left out for want of its holder leaves its gap, as the indexes are
    // fixed.
    auto row = [&](const char* iconName, const char* sprite, int index, Color tint) {
        auto* image = engine::UiFactory::CreateImage(iconName, root, tint);
        image->spriteName = sprite;
        image->raycastTarget = false;
        Place(image->gameObject(), {x, y - step * index}, {48, 48});
    };
    if (CurrencyManager* book = CurrencyManager::Instance) {
        row("SoulShardIcon", "SoulShardCurrency", 0, Color::White());
        auto* label = MakeLabel(root, "SoulShardsText", "", 44, {labelX, y}, box, engine::TextAnchor::MiddleLeft);
        label->color = kShardColor;
        fit(label);
        book->soulShardsText = label;
        // The label starts with empty text, so the current balance is written once here and
        // doesn't have to wait for the next change.
        book->UpdateSoulShardsText(book->soulShards);
    }
    if (EssenceText* essence = EssenceText::Instance) {
        row("EssenceIcon", "essence_token", 1, Color::White());
        auto* go = essence->gameObject();
        // EssenceText's own object becomes the label instead of getting a child for it. It was
        // made outside the canvas, so it is moved into the column first, without keeping its world
        // position, and then placed in the column's coordinates.
        go->transform().SetParent(root, false);
        Place(go, {labelX, y - step}, box);
        auto* label = go->AddComponent<engine::Label>();
        label->fontSize = 44;
        label->alignment = engine::TextAnchor::MiddleLeft;
        label->raycastTarget = false;
        label->color = kEssenceColor;
        fit(label);
        essence->textMesh = label;
        auto* ping = engine::UiFactory::CreateImage("EssencePing", root, Color{1, 0.25f, 0.2f, 1});
        Place(ping->gameObject(), {x + 22, y - step + 20}, {18, 18});
        ping->raycastTarget = false;
        essence->pingSignal = ping->gameObject();
        // Called once the label and the ping are both assigned, so that the row opens with the
        // current balance.
        essence->UpdateText();
    }
    // Uses the essence sprite again and sets it apart by tint alone. This row has no check for its
    // holder, so it is built in any case.
    row("DragonEssenceIcon", "essence_token", 2, kDragonColor);
    auto* dragon = MakeLabel(root, "DragonEssenceText", "", 44, {labelX, y - 2 * step}, box, engine::TextAnchor::MiddleLeft);
    dragon->color = kDragonColor;
    fit(dragon);
    dragon->gameObject()->SetActive(false);  // bound before it shows the balance
    dragon->gameObject()->AddComponent<DragonEssenceHUD>()->amountText = dragon;
    dragon->gameObject()->SetActive(true);
}

// Runs first of the parts here: orders 25 and 205 look for the instances it creates, and 26 only
// adds a pool template. Inside, the data is read before the holders that take values from it, and
// the sprites are registered before any template naming them is built.
MyGame::ScenePart economy("TD", 20, "Economy", [](engine::Scene&) {
    MyGame::DataFile data("economy.json");
    EconomyTuning tuning;
    MyGame::ApplyTuning(data, EconomyTable(), tuning);
    RegisterSprites();
    GameObject* canvas = GameObject::FindWithTag("MainCanvas");

    auto* gold = GameObject::Create("GoldManager")->AddComponent<GoldManager>();
    // Only the manager that holds the singleton's place is given the canvas; if another one
    // already holds it, the new object is left unwired.
    if (canvas && GoldManager::Instance == gold) gold->mainCanvas = canvas;
    auto* book = GameObject::Create("CurrencyManager");
    // Kept inactive while the component is added and its fields are set, so that the reward and
    // the sound are in place by the time the manager starts up.
    book->SetActive(false);
    auto* currency = book->AddComponent<CurrencyManager>();
    currency->dailyCompletionTicketReward = tuning.dailyCompletionTicketReward;
    currency->questRewardSound = engine::AudioClips::Get("CurrencyRewardSound");
    book->SetActive(true);
    GameObject::Create("EssenceText")->AddComponent<EssenceText>();
    auto* dragon = GameObject::Create("DragonEssenceManager");
    // The same order as for the book, and here it decides a value: startEssences is the balance of
    // a slot with nothing stored, so it has to be set before the manager loads the slot.
    dragon->SetActive(false);
    dragon->AddComponent<DragonEssenceManager>()->startEssences = tuning.startEssences;
    dragon->SetActive(true);
    GameObject::Create("LootBoxManager")->AddComponent<LootBoxManager>();
    GameObject::Create("SandglassManager")->AddComponent<SandglassManager>();
    // Set on the shared template, which Template() keeps and returns again on later calls, so
    // drops made from it carry the tuned delay. Doing it here puts the delay in place before the
    // field can leave a drop.
    if (auto* drop = EssenceDropAggregator::Template()->GetComponent<EssenceDropAggregator>())
        MyGame::ApplyTuning(data, EssenceDropTable(), *drop);

    // The templates are built only when there is a manager to take them. The counts 6, 2 and 35
    // repeat the prewarm values inside the templates, so change them in both places.
    if (PoolManager* pools = PoolManager::Instance) {
        pools->EnsurePool(GoldGainText::PoolTag, GoldGainTextTemplate(), 6, true);
        pools->EnsurePool(QuestLineUI::RewardTextPoolTag, RewardPopupTemplate(), 2, true);
        pools->EnsurePool(QuestStackBlockManager::PoolTag, StackBlockTemplate(), 35, true);
    }
});

// After the run's interface (200), so the labels and the panel draw over it and the coins
// are priced at the loaded world.
MyGame::ScenePart economyHud("TD", 205, "EconomyHud", [](engine::Scene&) {
    // Read again because the two parts are separate callbacks run at different times; nothing is
    // handed from the first to this one except the singletons.
    MyGame::DataFile data("economy.json");
    if (GameObject* canvas = GameObject::FindWithTag("MainCanvas")) {
        BuildCurrencyLabels(&canvas->transform(), data);
        BuildQuestPanel(&canvas->transform(), data);
    }
    // Outside the canvas check on purpose of order only: a scene without a main canvas gets no
    // labels or panel, but its coins are still priced. One plain kill's gold is the value of each
    // coin.
    if (GoldManager* gold = GoldManager::Instance) {
        for (GoldCoinScript* coin : engine::FindObjectsOfType<GoldCoinScript>()) coin->SetValue(gold->GetPlainKillGold(), gold);
    }
});

}  // namespace

namespace {
// The pool of the "+n" a dragon's essence raises on the main canvas.
// The summon and shop screens show the soul-shard balance in their top-right corner; the book
// keeps both labels current with every change.
engine::Label* PanelShardLabel(engine::RectTransform* content, const char* name) {
    auto* holder = engine::UiFactory::CreateNode(name, &content->transform());
    // With the pivot in the same corner as the anchors, the offset below is the distance from the
    // panel's top right corner to the holder's own, whatever size the panel has.
    holder->anchorMin = holder->anchorMax = holder->pivot = {1, 1};
    holder->anchoredPosition = {-24, -14};
    holder->sizeDelta = {220, 56};
    auto* icon = engine::UiFactory::CreateImage("SoulShardIcon", &holder->transform(), Color::White());
    icon->spriteName = "SoulShardCurrency";
    icon->raycastTarget = false;
    // Icon and number share the 220-unit holder: the icon covers -105 to -59 and the text -52 to
    // 108, just inside the holder's half width of 110.
    Place(icon->gameObject(), {-82, 0}, {46, 46});
    auto* label = MakeLabel(&holder->transform(), "SoulShardsText", "", 40, {28, 0}, {160, 56}, engine::TextAnchor::MiddleLeft);
    label->color = kShardColor;
    return label;
}

// Needs the book from order 20 and the button bar, which is searched for with inactive objects
// included. If either is absent nothing is built. A panel without content loses only its own
// label, since the two are checked one by one.
MyGame::ScenePart panelShards("TD", 25, "PanelSoulShards", [](engine::Scene&) {
    CurrencyManager* book = CurrencyManager::Instance;
    auto* bar = engine::FindObjectOfType<ButtonHighlightManager>(true);
    if (!book || !bar) return;
    constexpr int kSummonIndex = 5, kShopIndex = 6;
    if (engine::RectTransform* summon = bar->MainPanelContent(kSummonIndex))
        book->soulShardsSummoningPanelText = PanelShardLabel(summon, "SummonSoulShards");
    if (engine::RectTransform* shop = bar->MainPanelContent(kShopIndex))
        book->soulShardsShopPanelText = PanelShardLabel(shop, "ShopSoulShards");
    // Both labels are created empty, so one call after the assignments fills whichever of them
    // exist.
    book->UpdateSoulShardsText(book->soulShards);
});

// Builds the template by hand, as the helpers above do for the gold text: the pool data, a rect, a
// label and the component that moves it. The tag has to stay FloatingDragonEssenceText::PoolTag,
// the name its pool goes by.
MyGame::ScenePart dragonEssenceText("TD", 26, "DragonEssenceText", [](engine::Scene&) {
    auto* t = engine::GameObject::CreateTemplate("DragonEssenceText");
    auto* id = t->AddComponent<PooledId>();
    id->tag = FloatingDragonEssenceText::PoolTag;
    id->prewarm = 2;
    id->expandable = true;
    t->AddComponent<engine::RectTransform>()->sizeDelta = {240, 70};
    auto* label = t->AddComponent<engine::Label>();
    label->fontSize = 48;
    label->bold = true;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->wordWrap = false;
    label->raycastTarget = false;
    label->color = FloatingDragonEssenceText::TextColor;
    t->AddComponent<FloatingDragonEssenceText>()->text = label;
    // Goes through the bootstrapper's prefab list and not through EnsurePool, so tag, count and
    // growth come from the PooledId alone. Without a bootstrapper in the scene the template is not
    // registered.
    if (auto* list = engine::FindObjectOfType<PoolBootstrapper>(true)) list->prefabs.push_back(t);
});
}  // namespace
