#pragma once
// Drives widgets without a window, for engine and game tests.
//
// Finds widgets by path or name, reads label texts, and acts like a player:
// clicks, taps, drags and scrolls go through the input queue and the event
// system for real (one frame each step), so blockers, panel groups and
// interactable flags apply.
//
//   EXPECT_TRUE(UiTestDriver::Click("Shop/Buy"));
//   EXPECT_EQ(UiTestDriver::Text("Shop/Gold"), "120");
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/input/KeyCode.h"
#include "engine/math/Vector.h"

namespace engine {

class Slider;

class UiTestDriver {
public:
    // "Canvas/Panel/Button": the first part names a root object of a loaded
    // scene (or the persistent scene), the rest its children. Active only.
    static GameObject* Find(std::string_view path);
    // A path, or else the first active object of that name under any canvas.
    static GameObject* FindAny(std::string_view pathOrName);
    template <class T>
    static T* Get(std::string_view pathOrName) {
        GameObject* g = FindAny(pathOrName);
        return g ? g->GetComponent<T>() : nullptr;
    }
    // The label's text as the player reads it (no markup); "" when missing.
    static std::string Text(std::string_view pathOrName);

    // Presses and releases over the widget's centre. True when the widget (or
    // a child of it) was what the pointer hit.
    static bool Click(GameObject* target);
    static bool Click(std::string_view pathOrName);
    static void ClickAt(Vector2 screen);
    // A touch press and release.
    static void Tap(Vector2 screen, int fingerId = 0);
    // Presses at from, moves to to in steps (one frame each), releases.
    static void Drag(Vector2 from, Vector2 to, int steps = 5);
    // Drags a slider from its current value to a normalised value.
    static bool DragSlider(Slider* slider, float normalized);
    static void Scroll(Vector2 at, Vector2 delta);
    // Types text (UTF-8) as the window's text input would, in one frame.
    static void Type(std::string_view text);
    // Presses and releases a key (Backspace, Return...), in one frame.
    static void PressKey(KeyCode key);
    // Clicks a world point seen through the main camera.
    static void ClickWorld(Vector2 worldPoint);
    // Where a widget's centre is on screen (after laying out).
    static Vector2 ScreenCenterOf(GameObject* g);

    static void Step(int frames = 1);
    static inline float frameDelta = 1.0f / 60.0f;
};

}  // namespace engine
