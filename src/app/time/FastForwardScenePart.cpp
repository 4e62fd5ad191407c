// Game speed for the game screen: the FastForward object and the ×1/×2 button in the
// HUD place the shell keeps for it.
#include <string>

#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/time/FastForward.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace {

std::string SpeedCaption(const FastForward& speed) { return speed.IsToggledOn() ? "\u00d72" : "\u00d71"; }

void BuildSpeedButton(FastForward* speed) {
    engine::GameObject* place = engine::GameObject::Find("HudPlace_Speed");
    // Without the HUD place there is no button, but the FastForward component still works for
    // other callers.
    if (!place) return;
    auto* go = engine::GameObject::Create("SpeedToggle", &place->transform());
    auto* rect = go->AddComponent<engine::RectTransform>();
    rect->StretchToParent();
    auto* image = go->AddComponent<engine::Image>();
    image->color = engine::Color{0.24f, 0.2f, 0.16f, 1};
    auto* button = go->AddComponent<engine::Button>();
    button->SetTargetGraphic(image);

    auto* text = engine::GameObject::Create("Label", &go->transform());
    text->AddComponent<engine::RectTransform>()->StretchToParent();
    auto* label = text->AddComponent<engine::Label>();
    label->fontSize = 40;
    label->bold = true;
    label->color = engine::Color{0.98f, 0.78f, 0.3f, 1};
    label->alignment = engine::TextAnchor::MiddleCenter;
    // The label covers the whole button, so it must not take the press meant for the button's
    // image.
    label->raycastTarget = false;
    // The event only reports later changes, so the first caption is set by hand.
    label->SetText(SpeedCaption(*speed));

    // The handlers hold Refs and test them before use, because the label and the FastForward
    // object belong to different parents and may not go away together.
    engine::Ref<engine::Label> caption = label;
    engine::Ref<FastForward> owner = speed;
    speed->sceneBindings += button->onClick.Subscribe([owner] {
        if (owner) owner->Toggle();
    });
    speed->sceneBindings += speed->OnSpeedChanged.Subscribe([owner, caption] {
        if (owner && caption) caption->SetText(SpeedCaption(*owner));
    });
}

// The fast speed and whether bodies then step continuously, over the component's own.
const MyGame::TuningTable<FastForward>& FastForwardTable() {
    using Table = MyGame::TuningTable<FastForward>;
    // Built on the first call and reused after that. It names fields by member pointer and so is
    // tied to no single component.
    static const Table table{
        Table::Field("fastFactor", &FastForward::fastFactor, 1.0f, 10.0f),
        Table::Field("boostCCD", &FastForward::boostCCD),
    };
    return table;
}

// After the shell (12) made the HUD places.
MyGame::ScenePart fastForward("TD", 14, "FastForward", [](engine::Scene&) {
    MyGame::DataFile data("speed.json");
    auto* go = engine::GameObject::Create("FastForward");
    // Kept inactive while it is set up, so that Awake and OnEnable run only at SetActive(true),
    // with the tuning and collectBodies already in place.
    go->SetActive(false);
    auto* speed = go->AddComponent<FastForward>();
    MyGame::ApplyTuning(data, FastForwardTable(), *speed);
    // The search runs each time the speed rises above normal, not now, so bodies created after
    // this part was built are found too.
    speed->collectBodies = [](std::vector<engine::Rigidbody2D*>& out) {
        for (engine::Rigidbody2D* body : engine::FindObjectsOfType<engine::Rigidbody2D>(true)) out.push_back(body);
    };
    go->SetActive(true);
    // Comes last because the button reads the toggle state for its caption and subscribes to the
    // component's event.
    BuildSpeedButton(speed);
});

}  // namespace
