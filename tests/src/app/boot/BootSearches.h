#pragma once
// The boot's scene searches, filled as the "Bootstrapper" scene part fills them, for the
// tests that build their own boot scene.
#include "app/boot/Bootstrapper.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"

namespace boottest {

inline void FillBootSearches() {
    Bootstrapper::findSceneSlider = []() -> engine::Slider* {
        engine::Scene* active = engine::SceneManager::GetActiveScene();
        return active ? engine::FindObjectOfType<engine::Slider>(true, active) : nullptr;
    };
    Bootstrapper::findSceneCanvas = []() -> engine::Canvas* {
        engine::Scene* active = engine::SceneManager::GetActiveScene();
        return active ? engine::FindObjectOfType<engine::Canvas>(true, active) : nullptr;
    };
}

}  // namespace boottest
