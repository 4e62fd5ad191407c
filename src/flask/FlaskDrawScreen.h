#pragma once
// The card draw screen of the flask, built from generated shapes, and the "Keep" button
// a dealt card carries.
#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"

namespace engine {
class Transform;
}
class FlaskManagerBody;

// A tap keeps the card it sits on: a dealt card once it is selected, the gamble card at once.
class FlaskCardPick : public engine::Behaviour<FlaskCardPick>, public engine::IPointerClickHandler {
public:
    void OnPointerClick(engine::PointerEventData& e) override;
};

// Builds the screen under the canvas and hands its parts to the (still inactive) flask.
void BuildFlaskDrawScreen(FlaskManagerBody* flask, engine::Transform* canvas);
