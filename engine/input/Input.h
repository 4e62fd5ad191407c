#pragma once
// The input queue and this frame's input state.
//
// The window layer (or a test) queues raw events at any time; the frame loop
// applies them at the start of the next frame, in the order they came, and
// the state below then holds for the whole frame. Positions are screen pixels
// with the origin at the bottom-left and y up (Screen::FromWindowPixels turns
// a window's top-left position into one).
//
// Touches: the first finger down also drives the mouse state (position and
// button 0) while simulateMouseWithTouches is on, as scripts reading the
// mouse expect on a touch screen. Pointer routing never sees those simulated
// mouse events: touches are routed as touches.
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/math/Vector.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position{};
    Vector2 deltaPosition{};
    TouchPhase phase = TouchPhase::Began;
};

// One queued event, as the pointer router reads them back.
struct InputEvent {
    enum class Type { MouseMove, MouseButton, Scroll, Touch, Key, Text };
    Type type = Type::MouseMove;
    Vector2 position{};
    int button = 0;           // mouse button, or finger id for touches
    bool down = false;        // mouse button / key pressed
    TouchPhase phase = TouchPhase::Began;
    Vector2 scroll{};
    KeyCode key = KeyCode::None;
    std::string text;  // typed text (UTF-8), for Text
};

class Input {
public:
    static constexpr int kMouseButtons = 3;

    // --- feeding ---
    static void QueueMouseMove(Vector2 screenPosition);
    // Moves the pointer there, then presses or releases the button.
    static void QueueMouseButton(int button, bool down, Vector2 screenPosition);
    static void QueueScroll(Vector2 delta);
    static void QueueTouch(int fingerId, Vector2 screenPosition, TouchPhase phase);
    static void QueueKey(KeyCode key, bool down);
    // Text typed (UTF-8, as the window's text input gives it), in order with the keys:
    // text fields read it from FrameEvents.
    static void QueueText(std::string_view utf8);

    // --- this frame ---
    static Vector2 mousePosition() { return mousePosition_; }
    // Whether a real mouse has reported (touches driving the mouse do not count).
    static bool mousePresent() { return mousePresent_; }
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mouseScrollDelta() { return scroll_; }
    static int touchCount() { return static_cast<int>(touches_.size()); }
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches() { return touches_; }
    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKeyDown();
    // The events applied this frame, in order (pointer routing reads them).
    static const std::vector<InputEvent>& FrameEvents() { return frameEvents_; }

    static bool simulateMouseWithTouches() { return simulateMouse_; }
    static void SetSimulateMouseWithTouches(bool on) { simulateMouse_ = on; }

    // Applies the queue; the frame loop's input phase calls it.
    static void BeginFrame();
    static void Reset();

private:
    static void ApplyTouch(const InputEvent& e);
    static void SetButton(int button, bool down);

    static inline std::vector<InputEvent> queue_;
    static inline std::vector<InputEvent> frameEvents_;
    static inline Vector2 mousePosition_{};
    static inline bool mousePresent_ = false;
    static inline bool held_[kMouseButtons] = {};
    static inline bool down_[kMouseButtons] = {};
    static inline bool up_[kMouseButtons] = {};
    static inline Vector2 scroll_{};
    static inline std::vector<Touch> touches_;
    static inline int mouseFinger_ = -1;  // the finger driving the simulated mouse
    static inline bool keyHeld_[static_cast<int>(KeyCode::Count)] = {};
    static inline bool keyDown_[static_cast<int>(KeyCode::Count)] = {};
    static inline bool keyUp_[static_cast<int>(KeyCode::Count)] = {};
    static inline bool simulateMouse_ = true;
};

}  // namespace engine
