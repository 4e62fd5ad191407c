/*
 * Turns test actions into queued input followed by engine frames, so a call returns after the
 * frames that should consume its events have run. Targets are looked up by exact path first, then
 * by name, and a widget's laid-out box gives the screen point to aim at. Click and DragSlider ask
 * the event system what lies under that point before sending anything, and send the input even
 * when something else is on top.
 */
#include "engine/ui/UiTestDriver.h"

#include <algorithm>

#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiLayout.h"

namespace engine {
namespace {

// The active scene is added only when the manager's list lacks it, so no root is searched twice.
// The persistent scene goes last, so a root of the same name in a loaded scene wins.
std::vector<Scene*> LoadedScenes() {
    std::vector<Scene*> out;
    for (int i = 0; i < SceneManager::sceneCount(); ++i)
        if (Scene* s = SceneManager::GetSceneAt(i)) out.push_back(s);
    if (Scene* a = World::Get().ActiveScene(); a && std::find(out.begin(), out.end(), a) == out.end()) out.push_back(a);
    out.push_back(SceneManager::PersistentScene());
    return out;
}

}  // namespace

// "Shop/Buy" splits into root "Shop" and child path "Buy". A matching root without that active
// child does not end the search: another root of the same name may still have it.
GameObject* UiTestDriver::Find(std::string_view path) {
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (Scene* s : LoadedScenes()) {
        if (!s) continue;
        for (GameObject* root : s->GetRootGameObjects()) {
            if (root->name() != first || !root->activeInHierarchy()) continue;
            if (slash == std::string_view::npos) return root;
            Transform* t = root->transform().Find(path.substr(slash + 1));
            if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
        }
    }
    return nullptr;
}

GameObject* UiTestDriver::FindAny(std::string_view pathOrName) {
    if (GameObject* g = Find(pathOrName)) return g;
    for (Canvas* c : Canvas::All()) {
        if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        if (c->gameObject()->name() == pathOrName) return c->gameObject();
        Transform* t = c->transform().FindDeep(pathOrName);
        if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
    }
    return nullptr;
}

std::string UiTestDriver::Text(std::string_view pathOrName) {
    auto* label = Get<Label>(pathOrName);
    return label ? label->plainText() : std::string();
}

Vector2 UiTestDriver::ScreenCenterOf(GameObject* g) {
    // Changes made since the last frame would otherwise leave the centre at the old place.
    UiLayout::Run();
    auto* rt = RectTransform::Of(g);
    return rt ? rt->ScreenCenter() : Vector2{};
}

bool UiTestDriver::Click(GameObject* target) {
    if (!target || !target->activeInHierarchy()) return false;
    Vector2 at = ScreenCenterOf(target);
    // Asked before the click, since handling it may close the target or change what is on top.
    PointerHit hit = EventSystem::Raycast(at);
    bool onTop = hit.gameObject && hit.gameObject->transform().IsChildOf(&target->transform());
    ClickAt(at);
    return onTop;
}

bool UiTestDriver::Click(std::string_view pathOrName) { return Click(FindAny(pathOrName)); }

void UiTestDriver::ClickAt(Vector2 screen) {
    // Both events are queued before the one step, so press and release fall in the same frame.
    Input::QueueMouseButton(0, true, screen);
    Input::QueueMouseButton(0, false, screen);
    Step();
}

void UiTestDriver::Type(std::string_view text) {
    Input::QueueText(text);
    Step();
}

void UiTestDriver::PressKey(KeyCode key) {
    Input::QueueKey(key, true);
    Input::QueueKey(key, false);
    Step();
}

void UiTestDriver::Tap(Vector2 screen, int fingerId) {
    Input::QueueTouch(fingerId, screen, TouchPhase::Began);
    Step();
    Input::QueueTouch(fingerId, screen, TouchPhase::Ended);
    Step();
}

void UiTestDriver::Drag(Vector2 from, Vector2 to, int steps) {
    // At least one move is sent. With 5 steps from x 0 to 100 the moves land on 20, 40, 60, 80 and
    // 100, and the drag takes 7 frames with press and release.
    steps = std::max(1, steps);
    Input::QueueMouseButton(0, true, from);
    Step();
    for (int i = 1; i <= steps; ++i) {
        Input::QueueMouseMove(Vector2::LerpUnclamped(from, to, static_cast<float>(i) / steps));
        Step();
    }
    Input::QueueMouseButton(0, false, to);
    Step();
}

bool UiTestDriver::DragSlider(Slider* slider, float normalized) {
    if (!slider || !slider->gameObject()->activeInHierarchy()) return false;
    UiLayout::Run();
    // The fill's parent is taken as the track the value spans; a slider without one uses its own
    // box.
    RectTransform* area = slider->fillRect() ? slider->fillRect()->parentRect() : nullptr;
    if (!area) area = RectTransform::Of(slider->gameObject());
    Rect r = area->rect();
    bool horizontal = slider->direction == Slider::Direction::LeftToRight || slider->direction == Slider::Direction::RightToLeft;
    bool reversed = slider->direction == Slider::Direction::RightToLeft || slider->direction == Slider::Direction::TopToBottom;
    auto pointAt = [&](float n) {
        // Right to left on a track 200 wide from x 0, the value 0.25 becomes 0.75 and the point is
        // x 150.
        if (reversed) n = 1 - n;
        Vector2 local = horizontal ? Vector2{r.xMin() + r.width * n, r.center().y} : Vector2{r.center().x, r.yMin() + r.height * n};
        Vector2 p = area->LocalToCanvasSpace(local);
        if (area->IsWorldSpace())
            if (Camera* cam = Camera::main()) p = cam->WorldToScreenPoint(p);
        return p;
    };
    Vector2 from = pointAt(slider->normalizedValue());
    PointerHit hit = EventSystem::Raycast(from);
    bool onTop = hit.gameObject && hit.gameObject->transform().IsChildOf(&slider->transform());
    // Both ends are worked out before the first frame, so a layout change during the drag does not
    // move the goal.
    Drag(from, pointAt(normalized));
    return onTop;
}

void UiTestDriver::Scroll(Vector2 at, Vector2 delta) {
    // The move is queued first so that the scroll finds the pointer already at its place.
    Input::QueueMouseMove(at);
    Input::QueueScroll(delta);
    Step();
}

void UiTestDriver::ClickWorld(Vector2 worldPoint) {
    Camera* cam = Camera::main();
    if (!cam) return;
    ClickAt(cam->WorldToScreenPoint(worldPoint));
}

void UiTestDriver::Step(int frames) {
    for (int i = 0; i < frames; ++i) Engine::Step(frameDelta);
}

}  // namespace engine
