// The eternal slot's artifact offer in the game scene: a small panel beside the soul
// flask with the artifact card count and a Use button, and a gem hint on the flask
// while the offer waits shut. The armory's inventory use opens it through its hook.
#include <string>

#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "flask/ArtifactOfferPanelController.h"
#include "cards/SoulArmoryManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "flask/FlaskManager.h"

namespace {

using engine::Color;
using engine::UiFactory;
using engine::Vector2;

// Anchors and pivot all go to the middle, so the position is the offset between the parent's
// centre and the object's own. The object must already have a RectTransform, as it is used without
// a check.
engine::RectTransform* At(engine::GameObject* g, Vector2 position, Vector2 size) {
    auto* r = engine::RectTransform::Of(g);
    r->anchorMin = r->anchorMax = r->pivot = {0.5f, 0.5f};
    r->anchoredPosition = position;
    r->sizeDelta = size;
    return r;
}

engine::Button* MakeButton(const char* name, engine::Transform* parent, const char* text, Color fill, Vector2 position,
                           Vector2 size, float fontSize) {
    engine::Button* b = UiFactory::CreateButton(name, parent, text);
    At(b->gameObject(), position, size);
    // The image and label are looked up because the factory returns just the button; either may be
    // absent, and its styling is then skipped.
    if (auto* img = b->gameObject()->GetComponent<engine::Image>()) {
        img->spriteName = "rounded_box";
        img->color = fill;
    }
    if (auto* label = b->gameObject()->GetComponentInChildren<engine::Label>(true)) {
        label->fontSize = fontSize;
        label->bold = true;
        label->color = Color::FromBytes(24, 20, 34);
    }
    return b;
}

// Builds the panel from the flask's place in the scene: the draw button, its parent and the canvas
// above that. The flask manager therefore has to exist before this part runs.
MyGame::ScenePart artifactOffer("TD", 26, "ArtifactOffer", [](engine::Scene&) {
    FlaskManager* flask = FlaskManager::Instance;
    engine::Button* flaskButton = flask ? flask->SliderButton() : nullptr;
    engine::Transform* bottle = flaskButton ? &flaskButton->transform() : nullptr;
    engine::Transform* flaskRoot = bottle ? bottle->parent() : nullptr;
    engine::Transform* canvas = flaskRoot ? flaskRoot->parent() : nullptr;
    auto* rootRect = flaskRoot ? engine::RectTransform::Of(flaskRoot->gameObject()) : nullptr;
    // One missing link leaves all the pointers after it null, so this single test covers the whole
    // chain, the button included.
    if (!canvas || !rootRect) return;
    const MyGame::DataFile data("soulArmory.json");

    // Right of the flask and a little higher, clear of the bottom panels.
    const std::vector<float> offset = data.Numbers<float>("artifactOffer.offsetFromFlask", -2000.0f, 2000.0f);
    // Exactly two numbers are accepted; a missing list or one of another length gives 300 right
    // and 60 up.
    const Vector2 beside = offset.size() == 2 ? Vector2{offset[0], offset[1]} : Vector2{300, 60};
    auto* panelImage = UiFactory::CreateImage("ArtifactOfferPanel", canvas, Color{0.09f, 0.07f, 0.16f, 0.96f});
    panelImage->spriteName = "rounded_box";
    engine::GameObject* panel = panelImage->gameObject();
    // Kept inactive while it is put together. The controller's Awake reads startOpen, the canvas
    // group and the resting position, and its OnEnable subscribes to the buttons, so all of that
    // has to be in place before the panel is switched on.
    panel->SetActive(false);
    auto* rect = At(panel, rootRect->anchoredPosition + beside, {320, 190});
    // The position was computed from the flask root's anchored position, so the panel needs the
    // root's anchor too. A root at (0, 200) with the default offset puts the panel at (300, 260)
    // from that shared anchor. At had set the anchor to the middle.
    rect->anchorMin = rect->anchorMax = rootRect->anchorMin;

    auto* title = UiFactory::CreateLabel("Title", &panel->transform(), "Artifact Cards", 30);
    At(title->gameObject(), {0, 66}, {300, 40});
    title->alignment = engine::TextAnchor::MiddleCenter;
    title->bold = true;
    title->color = Color::FromBytes(236, 204, 120);
    title->raycastTarget = false;
    auto* gem = UiFactory::CreateImage("Gem", &panel->transform(), Color::FromBytes(120, 220, 255));
    gem->spriteName = "SoulCardIconArtifact";
    gem->raycastTarget = false;
    At(gem->gameObject(), {-90, 4}, {56, 56});
    // Placeholder text, replaced by the controller's first Refresh in the eternal slot.
    auto* count = UiFactory::CreateLabel("ArtifactChargesLeft", &panel->transform(), "0/0", 40);
    At(count->gameObject(), {20, 4}, {160, 56});
    count->alignment = engine::TextAnchor::MiddleCenter;
    count->bold = true;
    count->raycastTarget = false;
    engine::Button* use = MakeButton("UseArtifactButton", &panel->transform(), "Refill", Color::FromBytes(120, 220, 255),
                                     {-30, -58}, {200, 50}, 28);
    engine::Button* close = MakeButton("CloseArtifactOfferButton", &panel->transform(), "X",
                                       Color::FromBytes(200, 196, 210), {122, -58}, {56, 50}, 28);

    // The hint: a gem on the flask's shoulder.
    auto* hint = UiFactory::CreateImage("ArtifactOfferHint", flaskRoot, Color::FromBytes(120, 220, 255));
    hint->spriteName = "SoulCardIconArtifact";
    hint->raycastTarget = false;
    const auto* bottleRect = engine::RectTransform::Of(bottle->gameObject());
    // Half the button's size, measured from the centre of the flask root: a button of 140 by 180
    // gives (70, 90), the same as the fallback.
    const Vector2 shoulder = bottleRect ? Vector2{bottleRect->sizeDelta.x * 0.5f, bottleRect->sizeDelta.y * 0.5f}
                                        : Vector2{70, 90};
    At(hint->gameObject(), shoulder, {44, 44});
    // Starts hidden; the controller's Refresh decides when it shows.
    hint->gameObject()->SetActive(false);

    auto* offer = panel->AddComponent<ArtifactOfferPanelController>();
    offer->artifactChargesLeftText = count;
    offer->useArtifactButton = use;
    offer->closePanelButton = close;
    offer->openHintObject = hint->gameObject();
    offer->panelCanvasGroup = panel->AddComponent<engine::PanelGroup>();
    using Table = MyGame::TuningTable<ArtifactOfferPanelController>;
    // Holds member pointers and not an object, so one static table serves however often the part
    // runs. The number pairs are the limits for tuned values.
    static const Table table{
        Table::Field("startOpen", &ArtifactOfferPanelController::startOpen),
        Table::Field("closeWhenClickingOutside", &ArtifactOfferPanelController::closeWhenClickingOutside),
        Table::Field("requireEmptyDrawChargesToShow", &ArtifactOfferPanelController::requireEmptyDrawChargesToShow),
        Table::Field("animateFromFlask", &ArtifactOfferPanelController::animateFromFlask),
        Table::Field("animateCloseToFlask", &ArtifactOfferPanelController::animateCloseToFlask),
        Table::Field("openDuration", &ArtifactOfferPanelController::openDuration, 0.0f, 5.0f),
        Table::Field("closeDuration", &ArtifactOfferPanelController::closeDuration, 0.0f, 5.0f),
        Table::Field("openDelayAfterDrawResolve", &ArtifactOfferPanelController::openDelayAfterDrawResolve, 0.0f, 10.0f),
        Table::Field("openStartScale", &ArtifactOfferPanelController::openStartScale, 0.0f, 2.0f),
        Table::Field("artifactChargesTemplate", &ArtifactOfferPanelController::artifactChargesTemplate),
    };
    // Has to come before the panel is switched on, because Awake decides from startOpen and
    // requireEmptyDrawChargesToShow whether to begin open.
    MyGame::ApplyTuning(data, table, *offer, "artifactOffer.");
    panel->SetActive(true);

    if (SoulArmoryManager* armory = SoulArmoryManager::Instance) {
        // The armory keeps this hook, and the panel may be gone by the time it is called. The hook
        // holds a Ref and checks it on each call, where a raw pointer would dangle.
        const engine::Ref<ArtifactOfferPanelController> ref = offer;
        armory->SetArtifactOfferPanel([ref](bool ignoreCharges) {
            if (ArtifactOfferPanelController* live = ref.get()) live->ShowPanelFromFlask(ignoreCharges);
        });
    }
});

}  // namespace
