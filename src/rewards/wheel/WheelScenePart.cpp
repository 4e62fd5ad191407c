// The spin wheel in the game scene: its open button in the HUD's right column (shown while a
// ticket waits), and the wheel screen with generated wedges, pointer and reward pop-up.
// Slots come from data/wheel.json.
#include <cmath>
#include <string>

#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "rewards/RewardPanelUi.h"
#include "rewards/wheel/DailySpinWheel.h"
#include "engine/audio/AudioClip.h"
#include "engine/math/Mathf.h"
#include "engine/render/SpriteRegistry.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using rewardui::Place;
using rewardui::Press;
using rewardui::Text;

// Half the wheel's side in panel units. The icon, amount and pointer positions are derived from
// it, so the layout follows when it changes.
constexpr float kRadius = 380;

// A wedge of the wheel pointing up from its centre, one segment wide.
void RegisterWedge(const std::string& name, int segments, Color fill) {
    // The polygon starts at the centre of the unit square; the arc points added below complete the
    // wedge.
    std::vector<Vector2> points{{0.5f, 0.5f}};
    // Half the wedge's angle in degrees: 8 segments give 22.5, so the arc runs from -22.5 to 22.5
    // in steps of 5.625. A single segment gives 180, and the arc goes all the way round as eight
    // straight sides.
    const float half = 180.0f / static_cast<float>(segments);
    // Nine points for eight chords. Stopping at 7 would cut the wedge short of its right edge and
    // leave a gap beside its neighbour.
    for (int i = 0; i <= 8; ++i) {
        const float a = (-half + 2 * half * static_cast<float>(i) / 8) * engine::Mathf::Deg2Rad;
        points.push_back({0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});  // y runs up
    }
    engine::SpriteRegistry::RegisterGenerated(name, engine::ShapeSpec::Polygon(fill, points, 256, 256));
}

void RegisterSprites() {
    // With y running up, the two points at 1.0 form the flat top and the one at 0.0 is the tip, so
    // the pointer aims down at the wheel and can swing about its top edge.
    engine::SpriteRegistry::RegisterGenerated(
        "WheelPointer", engine::ShapeSpec::Polygon(Color::FromBytes(250, 90, 70), {{0.1f, 1.0f}, {0.9f, 1.0f}, {0.5f, 0.0f}})
                            .Outlined(Color::FromBytes(90, 20, 20), 3));
    engine::SpriteRegistry::RegisterGenerated("WheelRim", engine::ShapeSpec::Ring(Color::FromBytes(230, 190, 80), 256, 0.05f));
    engine::SpriteRegistry::RegisterGenerated("WheelHub", engine::ShapeSpec::Circle(Color::FromBytes(60, 40, 90), 64)
                                                              .Outlined(Color::FromBytes(230, 190, 80), 4));
    // This name and AwakeningSoulPowerIcon below match the default icon names in DailySpinWheel; a
    // slot of either kind finds its picture through that match.
    engine::SpriteRegistry::RegisterGenerated(
        "BondingStoneSymbol", engine::ShapeSpec::Polygon(Color::FromBytes(90, 200, 255), {{0.5f, 0.05f}, {0.9f, 0.4f}, {0.7f, 0.95f},
                                                                                          {0.3f, 0.95f}, {0.1f, 0.4f}})
                                  .Outlined(Color::FromBytes(20, 70, 110), 3));
    engine::SpriteRegistry::RegisterGenerated(
        "AwakeningSoulPowerIcon", engine::ShapeSpec::Polygon(Color::FromBytes(255, 120, 200), {{0.5f, 0.0f}, {0.65f, 0.35f}, {1.0f, 0.5f},
                                                                                              {0.65f, 0.65f}, {0.5f, 1.0f}, {0.35f, 0.65f},
                                                                                              {0.0f, 0.5f}, {0.35f, 0.35f}})
                                      .Outlined(Color::FromBytes(110, 30, 80), 3));
}

// A namespace-scope object whose constructor registers the builder. No other code here refers to
// it, so the source file has to be linked in for the wheel to exist.
MyGame::ScenePart wheel("TD", 208, "SpinWheel", [](engine::Scene&) {
    MyGame::DataFile data("wheel.json");
    // Done before any image below asks for one of these sprites by name.
    RegisterSprites();
    engine::Transform* layer = rewardui::Layer();

    // Filled in by HudButton through its last argument and dereferenced right after, so the call
    // has to come before the colour is set.
    engine::Image* openImage = nullptr;
    engine::Button* open = rewardui::HudButton("HudPlace_Wheel", "WheelButton", "Spin", {480, 300}, openImage);
    openImage->color = Color{0.85f, 0.55f, 0.15f, 1};

    // The root of the whole screen. The panel and everything on it sit beneath this layer, so
    // switching this one object shows or hides them together.
    PanelLayer* shade = PanelLayer::Create("SpinWheelPanelLayer", layer);
    auto* panelImage = engine::UiFactory::CreateImage("SpinWheelPanel", &shade->transform(), rewardui::kPanel);
    GameObject* panel = panelImage->gameObject();
    Place(panel, {0, -40}, {960, 1320});
    engine::Transform* p = &panel->transform();
    Text(p, "Title", "Daily Wheel", 60, {0, 590}, {600, 80})->bold = true;
    engine::Button* close = Press(p, "CloseButton", "X", {420, 590}, {90, 90});

    auto* go = GameObject::Create("DailySpinWheel", layer);
    // Kept inactive while the fields are filled, so the component starts up with its slots,
    // buttons and labels in place. Activating it earlier would let it start with empty bindings.
    // Its parent is the layer, not the panel, so a closed panel does not switch it off.
    go->SetActive(false);
    auto* w = go->AddComponent<DailySpinWheel>();
    w->panelRoot = shade->gameObject();
    w->openPanelButton = open;
    w->closeButton = close;
    w->spinsRemainingLabel = Text(p, "Tickets", "", 44, {0, 500}, {700, 70});
    using Table = MyGame::TuningTable<DailySpinWheel>;
    // Built once, on the first run of this builder, and reused on later ones. That works because
    // it holds pointers to members and no particular wheel; the instance is supplied when the
    // table is applied.
    static const Table table{
        Table::Field("spinDurationSeconds", &DailySpinWheel::spinDurationSeconds, 0.5f, 60.0f),
        Table::Field("minExtraRevolutions", &DailySpinWheel::minExtraRevolutions, 1, 50),
        Table::Field("maxExtraRevolutions", &DailySpinWheel::maxExtraRevolutions, 1, 50),
        Table::Field("surpriseDegrees", &DailySpinWheel::surpriseDegrees, 0.0f, 90.0f),
        Table::Field("surpriseChance", &DailySpinWheel::surpriseChance, 0.0f, 1.0f),
    };
    MyGame::ApplyTuning(data, table, *w);

    // Each of "slots": its id, reward kind (0 .. 5, 0 when absent), amount and weight.
    using Slot = DailySpinWheel::RewardSlot;
    using SlotTable = MyGame::TuningTable<Slot>;
    // Applied to slots that already hold the RewardSlot defaults. The reward kind needs a custom
    // entry because the data stores a number that has to be cast to the enum.
    static const SlotTable slotTable{
        SlotTable::Field("id", &Slot::id),
        SlotTable::Custom("type",
                          [](const MyGame::DataFile& d, const std::string& p, Slot& slot) {
                              // The upper bound of 5 has to follow the last RewardType value: a
                              // new kind numbered 6 lies outside this range until the bound is
                              // raised.
                              slot.rewardType = static_cast<DailySpinWheel::RewardType>(d.Get(p, 0, 0, 5));
                          }),
        SlotTable::Field("amount", &Slot::rewardAmount, 0, 100000000),
        SlotTable::Field("weight", &Slot::weight, 0.0f, 1000000.0f),
    };
    // emplace_back returns a reference to the slot just added, which is used up within the same
    // statement. The next addition may move the vector's storage, so no reference is kept across
    // passes.
    for (const MyGame::DataFile& s : data.Records("slots")) MyGame::ApplyTuning(s, slotTable, w->rewardSlots.emplace_back());
    // The segment angle below divides by the slot count, so an empty list must not get that far.
    // When the records do not replace the default, the wheel becomes one full-circle slot.
    if (!data.ReplacesDefault("slots", w->rewardSlots.size())) w->rewardSlots = {DailySpinWheel::RewardSlot{}};

    // The wheel: slot i sits (i + 0.5) segments clockwise from the top, so turning the wheel
    // by that angle brings it under the pointer.
    auto* wheelNode = engine::UiFactory::CreateNode("Wheel", p);
    Place(wheelNode->gameObject(), {0, 40}, {2 * kRadius, 2 * kRadius});
    // The node that gets turned. Whatever is parented to it spins along, while the hub and pointer
    // hang on the panel and stay still.
    w->wheelGraphic = wheelNode;
    const int n = static_cast<int>(w->rewardSlots.size());
    // Degrees per slot: 8 slots give 45.
    const float seg = 360.0f / static_cast<float>(n);
    const Color shades[] = {Color::FromBytes(120, 70, 190), Color::FromBytes(70, 50, 130)};
    // The slot count is part of the sprite name, so wheels with different counts get wedges of
    // their own and do not share a shape of the wrong width.
    RegisterWedge("WheelWedgeA_" + std::to_string(n), n, shades[0]);
    RegisterWedge("WheelWedgeB_" + std::to_string(n), n, shades[1]);
    for (int i = 0; i < n; ++i) {
        // The list no longer grows from here on, so this reference holds for the whole pass and
        // the bindings land in the wheel's own slot.
        DailySpinWheel::RewardSlot& slot = w->rewardSlots[static_cast<size_t>(i)];
        auto* segment = engine::UiFactory::CreateNode("Segment", &wheelNode->transform());
        segment->StretchToParent();
        // Positive Z turns anticlockwise, hence the minus. With 8 slots, slot 0 is turned by -22.5
        // degrees and slot 7 by -337.5, which puts it just left of the top. Changing the sign or
        // the half step would make the wheel stop on a different slot than the one paid.
        segment->transform().SetLocalRotationZ(-(static_cast<float>(i) + 0.5f) * seg);
        // The wedge comes before the icon and amount so that they are drawn over it. All three are
        // laid out as if the segment pointed straight up, and the parent's rotation carries them
        // into place.
        auto* wedge = engine::UiFactory::CreateImage("Wedge", &segment->transform());
        wedge->spriteName = (i % 2 ? "WheelWedgeB_" : "WheelWedgeA_") + std::to_string(n);
        wedge->raycastTarget = false;
        wedge->rectTransform()->StretchToParent();
        auto* icon = engine::UiFactory::CreateImage("Icon", &segment->transform());
        icon->raycastTarget = false;
        // Two thirds of the way out, about 251 units from the centre; the amount sits further in
        // at about 160, where the wedge is narrower.
        Place(icon->gameObject(), {0, kRadius * 0.66f}, {48, 48});
        auto* amount = Text(&segment->transform(), "Amount", "", 36, {0, kRadius * 0.42f}, {200, 60});
        amount->bold = true;
        amount->wordWrap = false;
        // Icon and amount have no content yet. These references let the wheel fill them from the
        // slot's reward.
        slot.segmentRoot = segment;
        slot.icon = icon;
        slot.amountLabel = amount;
    }
    // A child of the wheel, created after the segments so that it covers their outer edges.
    auto* rim = engine::UiFactory::CreateImage("Rim", &wheelNode->transform());
    rim->spriteName = "WheelRim";
    rim->raycastTarget = false;
    rim->rectTransform()->StretchToParent({-10, -10}, {10, 10});
    auto* hub = engine::UiFactory::CreateImage("Hub", p);
    hub->spriteName = "WheelHub";
    hub->raycastTarget = false;
    Place(hub->gameObject(), {0, 40}, {110, 110});

    auto* pointer = engine::UiFactory::CreateImage("Pointer", p);
    pointer->spriteName = "WheelPointer";
    pointer->raycastTarget = false;
    // The height is the wheel's centre (40) plus its radius (380) plus 40 more, 460 in all. A
    // change to the wheel's centre has to be repeated here and in the hub's position.
    auto* pointerRect = Place(pointer->gameObject(), {0, 40 + kRadius + 40}, {70, 90});
    pointerRect->pivot = {0.5f, 1.0f};  // swings about its top
    w->pointer = pointerRect;

    engine::Button* spin = Press(p, "SpinButton", "Spin", {0, -470}, {360, 120}, rewardui::kClaim, 48);
    w->spinButton = spin;
    w->lastRewardLabel = Text(p, "LastReward", "", 34, {0, -580}, {800, 100});

    // The pop-up that shows what was won.
    auto* popImage = engine::UiFactory::CreateImage("RewardAnnouncement", p, Color{0.15f, 0.1f, 0.25f, 0.95f});
    popImage->raycastTarget = false;
    auto* popRect = Place(popImage->gameObject(), {0, 40}, {520, 200});
    w->rewardAnnouncementRoot = popRect;
    // One group fades the background and the text together. With raycasts off on both the image
    // and the group, the pop-up does not take presses meant for what lies behind it.
    w->rewardAnnouncementCanvasGroup = popImage->gameObject()->AddComponent<engine::PanelGroup>();
    w->rewardAnnouncementCanvasGroup->blocksRaycasts = false;
    w->rewardAnnouncementLabel = Text(&popImage->transform(), "Text", "", 64, {}, {500, 180});
    w->rewardAnnouncementLabel->bold = true;
    w->rewardAnnouncementLabel->color = Color{1.0f, 0.9f, 0.4f, 1};

    w->spinSfx = engine::AudioClips::Get("UpgradeCardSound");
    w->rewardSfx = engine::AudioClips::Get("GambleWinSound");
    // The screen is closed before the component wakes, so the wheel starts out hidden.
    shade->gameObject()->SetActive(false);
    // Has to stay last: the bindings above must be complete before the component starts.
    go->SetActive(true);
});

}  // namespace
