#pragma once
// Drawn pieces shared by the cloud-save screens and the reconnect overlay (the
// cloud screens know it as CloudSaveConflictVisuals).
// For now: the busy spinner, an amber ring arc with a drop shadow that turns
// clockwise while it is shown.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {
class RectTransform;
}

class BusySpinner {
public:
    static constexpr float BusySpinnerDegreesPerSecond = -260.0f;
    static constexpr const char* BusySpinnerSpriteName = "cloudsave_busy_spinner";
    static constexpr engine::Color Amber{1.0f, 0.73f, 0.22f, 1.0f};

    // A hidden square spinner of the given size under parent.
    static engine::GameObject* CreateBusySpinner(engine::Transform* parent, const std::string& name, float size);
    // Centres anchors and pivot, places the spinner at (x, y), size x size.
    static void PositionBusySpinner(engine::GameObject* spinner, float x, float y, float size);
    // Turns an active spinner by its speed times deltaTime; a missing or inactive one is left alone.
    static void RotateBusySpinner(engine::RectTransform* spinnerRect, float deltaTime);
    static void SetRect(engine::RectTransform* rect, engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                        engine::Vector2 offsetMin, engine::Vector2 offsetMax);

    // Registers the spinner's drawn sprite when the registry lacks it.
    static void EnsureSpinnerSprite();
};
