// The soul flask on the game screen: the soul bank and the buffs (both kept across
// scenes), the flask's gauge with its tap target, the buff panel, the card draw screen,
// and the soul vessel that soul particles fly into. Also the legendary codex.
#include <string>

#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/ui/ButtonHighlightManager.h"
#include "engine/core/GameObject.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiFactory.h"
#include "cards/CardHooks.h"
#include "rewards/MilestoneManager.h"
#include "flask/FlaskBuff.h"
#include "flask/FlaskDrawScreen.h"
#include "flask/FlaskManagerBody.h"
#include "cards/LegendaryCodexManager.h"
#include "flask/SoulBank.h"
#include "flask/SoulVessel.h"
#include "progression/SkillTreeManager.h"
#include "spells/SpellManager.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::UiFactory;
using engine::Vector2;

constexpr Color kSoul{0.55f, 0.85f, 1.0f, 1};
constexpr Color kTrack{0.08f, 0.1f, 0.16f, 0.9f};
constexpr Color kPanel{0.07f, 0.08f, 0.13f, 0.95f};
constexpr Color kRow{0.14f, 0.16f, 0.24f, 1};
constexpr Color kButton{0.2f, 0.45f, 0.7f, 1};

// Sets position and size only; anchors stay as the caller or the factory left them, so the
// position is relative to those. A node without a RectTransform gets one first.
engine::RectTransform* Place(GameObject* go, Vector2 position, Vector2 size) {
    auto* rect = go->GetComponent<engine::RectTransform>();
    if (!rect) rect = go->AddComponent<engine::RectTransform>();
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return rect;
}

engine::Label* MakeLabel(engine::Transform* parent, const std::string& name, const std::string& text, float size,
                         Vector2 position, Vector2 box, engine::TextAnchor align = engine::TextAnchor::MiddleCenter) {
    auto* label = UiFactory::CreateLabel(name, parent, text, size);
    Place(label->gameObject(), position, box);
    label->alignment = align;
    // Text lies over buttons and panels, so it must not catch the taps meant for what is under it.
    label->raycastTarget = false;
    return label;
}

// A gauge slider nobody drags: the fill shows the souls.
engine::Slider* GaugeSlider(const std::string& name, engine::Transform* parent, Vector2 position, Vector2 size,
                            engine::Slider::Direction direction) {
    engine::Slider* slider = UiFactory::CreateSlider(name, parent);
    Place(slider->gameObject(), position, size);
    slider->direction = direction;
    slider->interactable = false;
    // The slider is never interactable, and without this its disabled look would tint the gauge.
    slider->transition = engine::SelectableTransition::None;
    if (auto* bg = slider->transform().Find("Background")) {
        auto* image = bg->gameObject()->GetComponent<engine::Image>();
        // Both the track and the fill stop catching taps, so that a tap on the gauge reaches the
        // bottle behind it.
        image->color = kTrack;
        image->raycastTarget = false;
    }
    if (slider->fillRect())
        if (auto* fill = slider->fillRect()->gameObject()->GetComponent<engine::Image>()) {
            fill->color = kSoul;
            fill->raycastTarget = false;
        }
    slider->minValue = 0;
    slider->maxValue = 1;
    // Sets the starting value without telling listeners, so building the gauge does not look like
    // a change of souls.
    slider->SetValueWithoutNotify(0);
    return slider;
}

int SoulsLayer() {
    // Uses the layer named "Souls" if there is one, else names the first unnamed layer from 8 up.
    // The loop stops as soon as layer is set. If no layer is free the result stays negative, and
    // the scene part then leaves the vessel's layer alone.
    int layer = engine::LayerMask::NameToLayer("Souls");
    for (int i = 8; layer < 0 && i < engine::LayerMask::kLayerCount; ++i)
        if (engine::LayerMask::LayerToName(i).empty() && engine::LayerMask::SetLayerName(i, "Souls")) layer = i;
    // Soul particles meet the vessel only.
    if (layer >= 0)
        for (int i = 0; i < engine::LayerMask::kLayerCount; ++i)
            engine::Physics2D::IgnoreLayerCollision(layer, i, i != layer);
    // Only pairs of Souls with another layer were switched off, and Souls with itself was kept, so
    // the vessel must sit on this layer to catch anything.
    return layer;
}

// The eternal slot's countdown to its next charge, over the bottle.
void BuildEternalRefillOverlay(FlaskManagerBody* flask, engine::RectTransform* bottle) {
    // A child of the bottle, so it moves with the flask. It catches no taps: the bottle under it
    // stays the tap target during the countdown.
    auto* overlay = UiFactory::CreateImage("EternalRefillOverlay", &bottle->transform(), flask->Tuning().eternalRefillOverlayColor);
    overlay->spriteName = "rounded_box";
    overlay->raycastTarget = false;
    Place(overlay->gameObject(), {0, 0}, {150, 44});
    auto* text = MakeLabel(&overlay->transform(), "Countdown", flask->Tuning().eternalRefillReadyText, 24, {0, 0}, {140, 34});
    text->color = flask->Tuning().eternalRefillCountdownColor;
    // The refill gets the overlay object and its text together, and the overlay starts hidden
    // until it is wanted.
    flask->refill.BindOverlay(overlay->gameObject(), text);
    overlay->gameObject()->SetActive(false);
}

// How many charge bars hang under the bottle.
struct FlaskGaugeTuning {
    int sideSliders = 5;
};

const MyGame::TuningTable<FlaskGaugeTuning>& FlaskGaugeTable() {
    using Table = MyGame::TuningTable<FlaskGaugeTuning>;
    // Built once, on the first call, and shared after that. The count is read as
    // layout.sideSliders, between 0 and 12, with 5 as the struct's default.
    static const Table table{Table::Field("sideSliders", &FlaskGaugeTuning::sideSliders, 0, 12)};
    return table;
}

// The soul vessel's catch circle.
const MyGame::TuningTable<engine::CircleCollider2D>& VesselCatchTable() {
    using Table = MyGame::TuningTable<engine::CircleCollider2D>;
    static const Table table{Table::Field("vesselRadius", &engine::CircleCollider2D::radius, 0.05f, 5.0f, 0.45f)};
    return table;
}

// The flask: a bottle whose fill is the first charge, one bar per further charge under
// it, the glow of a ready charge behind, the force field ring around it.
engine::RectTransform* BuildGauge(FlaskManagerBody* flask, engine::Transform* canvas, const MyGame::DataFile& data) {
    // The pair is used only when the data gives exactly two numbers; otherwise the built-in
    // position stands. The size below follows the same rule.
    const std::vector<float> at = data.Numbers<float>("layout.flaskPosition", -2000.0f, 2000.0f);
    const Vector2 position = at.size() == 2 ? Vector2{at[0], at[1]} : Vector2{-400, 520};
    const std::vector<float> sz = data.Numbers<float>("layout.flaskSize", 40.0f, 600.0f);
    const Vector2 size = sz.size() == 2 ? Vector2{sz[0], sz[1]} : Vector2{150, 190};
    FlaskGaugeTuning gauge;
    MyGame::ApplyTuning(data, FlaskGaugeTable(), gauge, "layout.");
    const int sideCount = gauge.sideSliders;

    auto* root = UiFactory::CreateNode("SoulFlask", canvas);
    // The root is 60 larger than the bottle each way, 30 on a side: a bottle of 150 by 190 gets a
    // root of 210 by 250.
    Place(root->gameObject(), position, {size.x + 60, size.y + 60});
    // It follows the top left corner, clear of the tall screens on a taller screen.
    UiFactory::PinToEdge(root, {0, 1});

    // The glow and the ring are made before the bottle, so as earlier siblings they are drawn
    // behind it.
    auto* glow = UiFactory::CreateImage("GlobeFullEffect", &root->transform(), Color{1.0f, 0.85f, 0.35f, 0.75f});
    glow->spriteName = "soft_circle";
    glow->raycastTarget = false;
    Place(glow->gameObject(), {0, 0}, {size.x * 1.9f, size.y * 1.7f});
    glow->gameObject()->SetActive(false);
    FlaskGauge::Views views;
    views.globeFullEffect = glow->gameObject();

    auto* field = UiFactory::CreateImage("SoulForceField", &root->transform(), Color{0.5f, 0.8f, 1.0f, 0.35f});
    field->spriteName = "ring";
    field->raycastTarget = false;
    Place(field->gameObject(), {0, 0}, {size.y * 1.2f, size.y * 1.2f});
    views.soulForceField = field->gameObject();

    // The bottle is the tap target; its tint is the brightness pulse.
    auto* bottle = UiFactory::CreateImage("FlaskBottle", &root->transform(), flask->Tuning().baseBrightnessColor);
    bottle->spriteName = "rounded_box";
    Place(bottle->gameObject(), {0, 0}, size);
    // The button sits on the bottle's own image, which keeps catching taps. The glow, ring, neck
    // and feedback images all have that turned off, so none of them swallows a tap.
    auto* button = bottle->gameObject()->AddComponent<engine::Button>();
    button->SetTargetGraphic(bottle);
    // A colour transition of the button would write to the same tint that the brightness pulse
    // uses.
    button->transition = engine::SelectableTransition::None;
    flask->links.SetTapTarget(button);
    views.brightnessFeedbackImage = bottle;

    // Leaves a rim of the bottle visible: with 150 by 190 the fill is 120 by 148, moved 6 down.
    engine::Slider* first = GaugeSlider("SoulSlider", &bottle->transform(), {0, -6}, {size.x - 30, size.y - 42},
                                        engine::Slider::Direction::BottomToTop);
    views.soulSlider = first;
    auto* neck = UiFactory::CreateImage("FlaskNeck", &bottle->transform(), Color{0.45f, 0.45f, 0.5f, 1});
    neck->raycastTarget = false;
    Place(neck->gameObject(), {0, size.y * 0.5f + 8}, {size.x * 0.4f, 22});

    auto* feedback = UiFactory::CreateImage("SoulFeedback", &bottle->transform(), Color{1, 1, 1, flask->Tuning().baseAlpha});
    feedback->rectTransform()->StretchToParent();
    feedback->raycastTarget = false;
    views.soulFeedbackImage = feedback;

    // Further charges: short bars under the bottle, two to a row.
    const float barWidth = (size.x + 40) * 0.5f - 6;
    for (int i = 0; i < sideCount; ++i) {
        auto* holder = UiFactory::CreateNode("SideCharge" + std::to_string(i + 1), &root->transform());
        // Even indexes go left, odd ones right. For a width of 150 barWidth is 89 and x is 47.5 to
        // either side, which leaves a gap of 6 between the two bars.
        const float x = (i % 2 == 0 ? -1.0f : 1.0f) * (barWidth * 0.5f + 3);
        // The integer division puts two bars on each row, 26 apart. For a height of 190 the rows
        // lie at -121, -147 and -173.
        const float y = -size.y * 0.5f - 26.0f - 26.0f * static_cast<float>(i / 2);
        // With an odd count the last bar has no partner, so it is centred: of five bars, the one
        // with index 4 gets x 0.
        Place(holder->gameObject(), {sideCount % 2 == 1 && i == sideCount - 1 ? 0 : x, y}, {barWidth, 18});
        engine::Slider* side =
            GaugeSlider("SideSlider", &holder->transform(), {0, 0}, {barWidth, 18}, engine::Slider::Direction::LeftToRight);
        views.sideSliders.emplace_back(side);
        // The holder is hidden, not the slider in it, so showing a charge bar means activating the
        // slider's parent.
        holder->gameObject()->SetActive(false);
    }
    // The views are moved into the gauge, so they must be complete here and not be read
    // afterwards.
    flask->gauge.Bind(std::move(views));
    // The bottle is what the rest of the scene hangs on: the buffs opener takes its parent, the
    // refill overlay is its child and the vessel follows it.
    return bottle->rectTransform();
}

// One row of the buff panel: name goes into the object's name, title is the text the player sees,
// and tint colours both the title and the duration bar.
struct BuffRowSpec {
    const char* name;
    const char* title;
    Color tint;
};

// Builds the opener, the panel and its rows, and writes the widgets into the buffs object, which
// outlives the scene. The opener hangs on the flask's root and moves with it; the panel hangs on
// the canvas and does not.
void BuildBuffPanel(FlaskManagerBody* flask, FlaskBuff* buffs, engine::Transform* canvas, engine::RectTransform* bottle) {
    // The opener under the flask's bars.
    auto* opener = UiFactory::CreateButton("FlaskBuffsButton", bottle->transform().parent(), "Buffs");
    // Clears the default gauge: with a bottle 190 high the third row of bars ends at -182, and
    // this button starts at -198.
    Place(opener->gameObject(), {0, -230}, {170, 64});
    // The tall screens reach over it; it steps aside while one is open.
    if (auto* bar = ButtonHighlightManager::Instance) bar->HideWhileTallScreenOpen(opener->gameObject());
    if (auto* img = opener->gameObject()->GetComponent<engine::Image>()) {
        img->color = Color::White();
        img->spriteName = "rounded_box";
        buffs->buffAvailableImage = img;
    }
    if (auto* label = opener->transform().Find("Label")) {
        auto* text = label->gameObject()->GetComponent<engine::Label>();
        text->fontSize = 34;
        text->bold = true;
        text->color = Color{0.1f, 0.12f, 0.2f, 1};
    }

    auto* panel = UiFactory::CreateImage("FlaskBuffPanel", canvas, kPanel);
    panel->spriteName = "rounded_box";
    Place(panel->gameObject(), {0, 200}, {960, 900});
    // Over the HUD's side buttons, under dialogues and the tooltip.
    auto* layer = panel->gameObject()->AddComponent<engine::Canvas>();
    // The sorting order of 100 only counts because this nested canvas does not follow its parent's
    // sorting.
    layer->overrideSorting = true;
    layer->sortingOrder = 100;
    MakeLabel(&panel->transform(), "Title", "FLASK BUFFS", 46, {0, 400}, {700, 70})->bold = true;
    auto* close = UiFactory::CreateButton("Close", &panel->transform(), "X");
    Place(close->gameObject(), {420, 400}, {80, 70});

    // Row i is bound to buffs->views[i], so the order here must be the order of the buff kinds.
    // Reordering this list alone would put a title over another buff's data.
    const BuffRowSpec rows[FlaskBuff::KindCount] = {{"SoulChance", "Soul chance", {0.55f, 0.85f, 1.0f, 1}},
                                                    {"AttackDamage", "Attack damage", {1.0f, 0.45f, 0.35f, 1}},
                                                    {"MaxHealth", "Max health", {0.45f, 0.9f, 0.5f, 1}},
                                                    {"GameSpeed", "Game speed", {1.0f, 0.82f, 0.35f, 1}}};
    for (int i = 0; i < FlaskBuff::KindCount; ++i) {
        auto* row = UiFactory::CreateImage(std::string(rows[i].name) + "Row", &panel->transform(), kRow);
        row->spriteName = "rounded_box";
        row->raycastTarget = false;
        // Rows are 170 high and 185 apart, which leaves 15 between them. The four centres are 250,
        // 65, -120 and -305, so the last row ends at -390, inside the panel's lower edge at -450.
        Place(row->gameObject(), {0, 250.0f - 185.0f * static_cast<float>(i)}, {900, 170});
        engine::Transform* t = &row->transform();
        MakeLabel(t, "Name", rows[i].title, 36, {-250, 55}, {380, 50}, engine::TextAnchor::MiddleLeft)->color = rows[i].tint;
        // A reference into the buffs object: each assignment below fills the live view, not a
        // copy.
        FlaskBuff::View& v = buffs->views[i];
        v.levelText = MakeLabel(t, "Level", "", 30, {-20, 55}, {180, 50}, engine::TextAnchor::MiddleRight);
        v.descText = MakeLabel(t, "Description", "", 26, {-190, -20}, {500, 90}, engine::TextAnchor::MiddleLeft);
        v.chargesText = MakeLabel(t, "Charges", "", 24, {120, -20}, {250, 100});
        auto* button = UiFactory::CreateButton("Activate", t, "");
        Place(button->gameObject(), {330, 0}, {210, 130});
        if (auto* img = button->gameObject()->GetComponent<engine::Image>()) {
            img->color = kButton;
            img->spriteName = "rounded_box";
        }
        v.button = button;
        if (auto* label = button->transform().Find("Label")) {
            auto* text = label->gameObject()->GetComponent<engine::Label>();
            text->fontSize = 26;
            text->bold = true;
            v.buttonText = text;
        }
        auto* fill = UiFactory::CreateImage("Fill", t, Color{rows[i].tint.r, rows[i].tint.g, rows[i].tint.b, 0.8f});
        // A filled image grows with fillAmount from 0 to 1 and keeps its rect, so showing the time
        // left needs no resizing. The bar lies at -78, just inside the row's lower edge at -85.
        fill->type = engine::Image::Type::Filled;
        fill->fillMethod = engine::Image::FillMethod::Horizontal;
        fill->fillAmount = 0;
        fill->raycastTarget = false;
        Place(fill->gameObject(), {0, -78}, {880, 10});
        v.fill = fill;
    }
    // Hidden only after it is fully built; the buffs object gets the panel and opens or closes it
    // through TogglePanel.
    panel->gameObject()->SetActive(false);
    buffs->flaskPanel = panel->gameObject();

    // The handlers keep a checked reference instead of the raw pointer, so a click after the buffs
    // object is gone does nothing.
    engine::Ref<FlaskBuff> owner = buffs;
    auto toggle = [owner] {
        if (owner) owner->TogglePanel();
    };
    // The subscriptions are stored with this scene's manager, not with the buffs object that lasts
    // across scenes, so old ones do not pile up there.
    flask->sceneBindings += opener->onClick.Subscribe(toggle);
    flask->sceneBindings += close->onClick.Subscribe(toggle);
}

// Builds the flask's part of the scene in a fixed order. The bank and the buffs come first, since
// they may already exist from an earlier scene. The manager is then assembled while inactive and
// switched on once its tuning and views are in place. The vessel follows, as it needs the bottle,
// and the hooks to the cards and milestones come last.
MyGame::ScenePart flask("TD", 21, "Flask", [](engine::Scene&) {
    MyGame::DataFile data("flask.json");
    const int layer = SoulsLayer();
    if (!SoulBank::Instance) engine::GameObject::Create("SoulBank")->AddComponent<SoulBank>();

    FlaskBuff* buffs = FlaskBuff::Instance;
    // Noted before the branch below, because buffs is non-null after it either way. It decides
    // whether BindViews is called further down.
    const bool buffsExisted = buffs != nullptr;
    if (!buffs) {
        auto* go = engine::GameObject::Create("FlaskBuff");
        // Kept inactive while the component is added and tuned, so that it wakes with the values
        // from the data and not with its defaults.
        go->SetActive(false);
        buffs = go->AddComponent<FlaskBuff>();
        using Table = MyGame::TuningTable<FlaskBuff>;
        static const Table table{
            Table::Field("dailyLimit", &FlaskBuff::dailyLimit, 0, 100),
            Table::Field("buffDurationMinutes", &FlaskBuff::buffDurationMinutes, 1, 100000),
            Table::Field("chargeIntervalHours", &FlaskBuff::chargeIntervalHours, 0.001f, 10000.0f),
            Table::Field("activeTimerPersistIntervalSeconds", &FlaskBuff::activeTimerPersistIntervalSeconds, 0.1f, 3600.0f),
            Table::Field("isInGame", &FlaskBuff::isInGame),
        };
        // Read only when the object is created. One that came from an earlier scene keeps its
        // values.
        MyGame::ApplyTuning(data, table, *buffs, "buffs.");
        go->SetActive(true);
    }
    // Looks the instance up on each call instead of capturing the pointer, so the hook does not
    // depend on this scene's object staying alive.
    SkillTreeManager::Hooks.setFlaskBuffDurationBonus = [](float bonus) {
        if (FlaskBuff::Instance) FlaskBuff::Instance->SetDurationBonusFromSkillTree(bonus);
    };
    // The hook only carries later changes. A tree that already exists has its bonus read once
    // here, or it would be missed until the next change.
    if (SkillTreeManager* tree = SkillTreeManager::Instance)
        buffs->SetDurationBonusFromSkillTree(tree->FlaskBuffDurationBonus());

    auto* go = engine::GameObject::Create("FlaskManager");
    // Switched on again only after the tuning, tap target, gauge and draw screen are set, because
    // waking runs on activation.
    go->SetActive(false);
    auto* manager = go->AddComponent<FlaskManagerBody>();
    manager->SetTuning(ReadFlaskTuning(data));
    engine::RectTransform* bottle = nullptr;
    // Without a canvas the manager still runs, only with no views, and bottle stays null for the
    // code below.
    if (engine::GameObject* canvas = engine::GameObject::FindWithTag("MainCanvas")) {
        bottle = BuildGauge(manager, &canvas->transform(), data);
        // The buffs object may still hold the widgets of the last scene. They are cleared before
        // the new panel fills them in.
        buffs->views = {};
        BuildBuffPanel(manager, buffs, &canvas->transform(), bottle);
        BuildFlaskDrawScreen(manager, &canvas->transform());
        BuildEternalRefillOverlay(manager, bottle);
    }
    go->SetActive(true);
    // An object from an earlier scene does not wake again, so its new widgets have to be bound by
    // hand.
    if (buffsExisted) buffs->BindViews();

    // Where the souls fly: the flask's place in the world.
    auto* vesselObject = engine::GameObject::Create("SoulVessel");
    vesselObject->SetTag(SoulVessel::Tag);
    // A negative layer means no Souls layer could be had; the vessel then stays on the layer it
    // was created with.
    if (layer >= 0) vesselObject->SetLayer(layer);
    const std::vector<float> fallback = data.Numbers<float>("layout.vesselFallback", -100.0f, 100.0f);
    if (fallback.size() == 2) vesselObject->transform().SetPosition({fallback[0], fallback[1], 0});
    auto* body = vesselObject->AddComponent<engine::Rigidbody2D>();
    // Kinematic, so gravity and hits do not move it, and only code sets its place.
    body->bodyType = engine::RigidbodyType2D::Kinematic;
    auto* catchArea = vesselObject->AddComponent<engine::CircleCollider2D>();
    // A trigger reports what enters it without pushing it away, so souls can fly in.
    catchArea->isTrigger = true;
    MyGame::ApplyTuning(data, VesselCatchTable(), *catchArea, "layout.");
    // Null when the scene has no main canvas; the vessel then has no bottle to follow.
    vesselObject->AddComponent<SoulVessel>()->follow = bottle;

    engine::GameObject::Create("LegendaryCodexManager")->AddComponent<LegendaryCodexManager>();

    // Eternal cards roll at the flask's eternal world.
    CardHooks::eternalStatWorldNumber = [](int fallback) {
        return FlaskManagerBody::Running() ? FlaskManagerBody::Running()->GetEternalStatWorldNumber(fallback) : std::max(1, fallback);
    };
    CardHooks::formatGoldDuration = [](int minutes) { return FlaskOpenDraw::FormatGoldDuration(minutes); };
    // Gives null while no flask is running, so the card code must expect that.
    CardHooks::flaskEternalCardTemplate = []() -> engine::GameObject* {
        return FlaskManagerBody::Running() ? FlaskManagerBody::Running()->CardStatsTemplate(true) : nullptr;
    };
    // The milestones' intro: its three-card dialogue may take the tap; every kept draw counts.
    FlaskManager::SetHook(&FlaskManager::Hooks::introSpawnThreeCardsDialogue, [] {
        MilestoneManager* milestones = MilestoneManager::Instance;
        return milestones && milestones->TryShowIntroSpawnThreeCardsDialogue(nullptr);
    });
    FlaskManager::SetHook(&FlaskManager::Hooks::notifySoulsReleased, [](int amount) {
        if (MilestoneManager* milestones = MilestoneManager::Instance) milestones->NotifySoulsReleased(amount);
    });
    // Adds souls only when no draw charge is available, so asking again with one ready changes
    // nothing.
    MilestoneManager::SetHook(&MilestoneManager::Hooks::topUpIntroSoulCharge, [] {
        FlaskManagerBody* flask = FlaskManagerBody::Running();
        if (flask && SoulBank::Instance && !flask->HasAvailableDrawCharge())
            SoulBank::Instance->AddPercentageToCurrentSlider(1.0f);
    });
});

// After the spells (23): the first eternal offer's spells by name.
MyGame::ScenePart flaskEternalPool("TD", 24, "FlaskEternalPool", [](engine::Scene&) {
    FlaskManagerBody* flask = FlaskManagerBody::Running();
    SpellManager* spells = SpellManager::Instance;
    // With either one absent the pool keeps what the first tuning gave it.
    if (!flask || !spells) return;
    MyGame::DataFile data("flask.json");
    // Works on a copy and hands the whole tuning back at the end, so the other values survive.
    // Clearing the pool first makes this list replace the old one instead of adding to it.
    FlaskTuning tuning = flask->Tuning();
    tuning.eternalFirstRollLegendarySpellPool.clear();
    for (const nlohmann::json& entry : data.Array("eternal.firstRollLegendarySpellPool")) {
        // Asking the json library for a string from a number or an object would throw, so such an
        // entry becomes an empty name and goes through the same lookup.
        const std::string name = entry.is_string() ? entry.get<std::string>() : std::string();
        if (SpellRef spell = spells->GetSpellByName(name)) tuning.eternalFirstRollLegendarySpellPool.push_back(spell);
        else data.Warn("eternal.firstRollLegendarySpellPool", "unknown spell \"" + name + "\"; skipped");
    }
    flask->SetTuning(tuning);
});

}  // namespace
