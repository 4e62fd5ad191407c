/*
 * Collects input events as they arrive and turns them into state that stays steady for a frame.
 * The Queue functions only append to a queue; BeginFrame, run by a frame hook, clears last frame's
 * edges, takes the queue over and applies its events in arrival order. The query functions read
 * the resulting shared arrays, so an event queued after BeginFrame shows up only at the next one.
 * Touches can also drive mouse button 0 through the same SetButton path as real clicks.
 */
#include "engine/input/Input.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine {
namespace {

// Input comes first in the frame; pointer routing (order 100) follows it.
FrameHook inputHook(FramePhase::Input, "Input.BeginFrame", [] { Input::BeginFrame(); }, -100);
ResetHook inputReset("Input.Reset", [] { Input::Reset(); });

// None and Count are excluded, so a key that passes can be used as an index into the key arrays.
bool ValidKey(KeyCode k) { return k > KeyCode::None && k < KeyCode::Count; }
bool ValidButton(int b) { return b >= 0 && b < Input::kMouseButtons; }

}  // namespace

void Input::QueueMouseMove(Vector2 p) {
    InputEvent e;
    e.type = InputEvent::Type::MouseMove;
    e.position = p;
    queue_.push_back(e);
}

void Input::QueueMouseButton(int button, bool down, Vector2 p) {
    if (!ValidButton(button)) return;
    InputEvent e;
    e.type = InputEvent::Type::MouseButton;
    e.position = p;
    e.button = button;
    e.down = down;
    queue_.push_back(e);
}

void Input::QueueScroll(Vector2 delta) {
    InputEvent e;
    e.type = InputEvent::Type::Scroll;
    e.scroll = delta;
    // This is the position from the last applied event; moves still waiting in the queue are not
    // counted.
    e.position = mousePosition_;
    queue_.push_back(e);
}

void Input::QueueTouch(int fingerId, Vector2 p, TouchPhase phase) {
    InputEvent e;
    e.type = InputEvent::Type::Touch;
    e.position = p;
    // The finger id travels in the button field, and ApplyTouch reads it back from there.
    e.button = fingerId;
    e.phase = phase;
    queue_.push_back(e);
}

void Input::QueueKey(KeyCode key, bool down) {
    if (!ValidKey(key)) return;
    InputEvent e;
    e.type = InputEvent::Type::Key;
    e.key = key;
    e.down = down;
    queue_.push_back(e);
}

void Input::QueueText(std::string_view utf8) {
    if (utf8.empty()) return;
    InputEvent e;
    e.type = InputEvent::Type::Text;
    e.text = std::string(utf8);
    queue_.push_back(std::move(e));
}

// An edge is recorded only when the held state changes, so a repeated press gives no second down.
// A press and release within one frame sets both edges and leaves held_ false. The index must
// already be valid.
void Input::SetButton(int button, bool down) {
    if (down && !held_[button]) down_[button] = true;
    if (!down && held_[button]) up_[button] = true;
    held_[button] = down;
}

void Input::ApplyTouch(const InputEvent& e) {
    auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == e.button; });
    if (e.phase == TouchPhase::Began) {
        if (it == touches_.end()) {
            touches_.push_back({e.button, e.position, {}, TouchPhase::Began});
        } else {
            // A second Began for a finger already tracked restarts its entry instead of adding a
            // duplicate.
            it->deltaPosition = e.position - it->position;
            it->position = e.position;
            it->phase = TouchPhase::Began;
        }
    } else if (it != touches_.end()) {
        // Deltas add up over the frame: moves from 10 to 12 and then to 15 report 5.
        it->deltaPosition = it->deltaPosition + (e.position - it->position);
        it->position = e.position;
        // A touch that began this frame keeps Began through moves until it ends.
        if (e.phase != TouchPhase::Moved || it->phase != TouchPhase::Began) it->phase = e.phase;
    } else {
        return;  // a move or end for a finger we never saw begin
    }
    if (!simulateMouse_) return;
    // The first finger down becomes the mouse and keeps that role until it ends or is cancelled.
    // Other fingers touching meanwhile don't move the pointer.
    if (e.phase == TouchPhase::Began && mouseFinger_ < 0) mouseFinger_ = e.button;
    if (e.button != mouseFinger_) return;
    mousePosition_ = e.position;
    if (e.phase == TouchPhase::Began) SetButton(0, true);
    if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled) {
        SetButton(0, false);
        mouseFinger_ = -1;
    }
}

void Input::BeginFrame() {
    for (int b = 0; b < kMouseButtons; ++b) down_[b] = up_[b] = false;
    std::fill(std::begin(keyDown_), std::end(keyDown_), false);
    std::fill(std::begin(keyUp_), std::end(keyUp_), false);
    scroll_ = {};
    // Touches that ended last frame are gone; the rest stand still until moved.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    // Runs before the new events, so a touch with no event this frame reads as Stationary with
    // zero delta.
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }

    frameEvents_.clear();
    // The swap hands the emptied vector back to the queue with its storage, and anything queued
    // from here on can't disturb the loop over frameEvents_.
    frameEvents_.swap(queue_);
    for (const auto& e : frameEvents_) {
        switch (e.type) {
            case InputEvent::Type::MouseMove:
                mousePosition_ = e.position;
                mousePresent_ = true;
                break;
            case InputEvent::Type::MouseButton:
                mousePosition_ = e.position;
                mousePresent_ = true;
                SetButton(e.button, e.down);
                break;
            case InputEvent::Type::Scroll: scroll_ += e.scroll; break;
            case InputEvent::Type::Touch: ApplyTouch(e); break;
            case InputEvent::Type::Key: {
                int k = static_cast<int>(e.key);
                // Keys follow the same edge rule as SetButton, so auto-repeated downs don't count
                // as new presses.
                if (e.down && !keyHeld_[k]) keyDown_[k] = true;
                if (!e.down && keyHeld_[k]) keyUp_[k] = true;
                keyHeld_[k] = e.down;
                break;
            }
            case InputEvent::Type::Text: break;  // text fields read it from the frame's events
        }
    }
}

bool Input::GetMouseButtonDown(int b) { return ValidButton(b) && down_[b]; }
// Including down_ makes a click that began and ended within one frame still read as held for that
// frame. GetKey does the same.
bool Input::GetMouseButton(int b) { return ValidButton(b) && (held_[b] || down_[b]); }
bool Input::GetMouseButtonUp(int b) { return ValidButton(b) && up_[b]; }

Touch Input::GetTouch(int index) {
    if (index < 0 || index >= touchCount()) return {};
    return touches_[index];
}

bool Input::GetKeyDown(KeyCode k) { return ValidKey(k) && keyDown_[static_cast<int>(k)]; }
bool Input::GetKey(KeyCode k) { return ValidKey(k) && (keyHeld_[static_cast<int>(k)] || keyDown_[static_cast<int>(k)]); }
bool Input::GetKeyUp(KeyCode k) { return ValidKey(k) && keyUp_[static_cast<int>(k)]; }

bool Input::anyKeyDown() {
    for (int b = 0; b < kMouseButtons; ++b)
        if (down_[b]) return true;
    return std::any_of(std::begin(keyDown_), std::end(keyDown_), [](bool v) { return v; });
}

// Held buttons and keys are dropped without an up edge, and events still queued are discarded, so
// nothing from before the reset reaches the next frame.
void Input::Reset() {
    queue_.clear();
    frameEvents_.clear();
    mousePosition_ = {};
    mousePresent_ = false;
    for (int b = 0; b < kMouseButtons; ++b) held_[b] = down_[b] = up_[b] = false;
    scroll_ = {};
    touches_.clear();
    mouseFinger_ = -1;
    std::fill(std::begin(keyHeld_), std::end(keyHeld_), false);
    std::fill(std::begin(keyDown_), std::end(keyDown_), false);
    std::fill(std::begin(keyUp_), std::end(keyUp_), false);
    simulateMouse_ = true;
}

}  // namespace engine
