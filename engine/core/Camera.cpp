#include "engine/core/Camera.h"

#include "engine/core/Registry.h"
#include "engine/core/Screen.h"

namespace engine {

// Asked on every hit (damage texts): enabled cameras keep a list, so the answer
// comes without a scan of every object. Same answer as a scan: the first object
// in world order tagged "MainCamera" whose first camera is enabled.
Camera* Camera::main() {
    for (Camera* c : Registry<Camera>::Items()) {
        GameObject* g = c->gameObject();
        if (g->CompareTag("MainCamera") && g->GetComponent<Camera>() == c) return c;
    }
    return nullptr;
}

void Camera::SetRegistered(bool joined) {
    if (joined)
        Registry<Camera>::Join(this);
    else
        Registry<Camera>::Leave(this);
}

float Camera::pixelWidth() const { return static_cast<float>(Screen::width()); }
float Camera::pixelHeight() const { return static_cast<float>(Screen::height()); }
float Camera::aspect() const { return pixelWidth() / pixelHeight(); }

float Camera::pixelsPerUnit() const {
    float size = orthographicSize > 1e-6f ? orthographicSize : 1e-6f;
    return pixelHeight() / (2.0f * size);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    Vector3 c = gameObject() ? transform().position() : Vector3{};
    float ppu = pixelsPerUnit();
    return {c.x + (screen.x - pixelWidth() * 0.5f) / ppu, c.y + (screen.y - pixelHeight() * 0.5f) / ppu, 0};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 c = gameObject() ? transform().position() : Vector3{};
    float ppu = pixelsPerUnit();
    return {(world.x - c.x) * ppu + pixelWidth() * 0.5f, (world.y - c.y) * ppu + pixelHeight() * 0.5f, 0};
}

Rect Camera::WorldRect() const {
    Vector3 lo = ScreenToWorldPoint({0, 0, 0});
    Vector3 hi = ScreenToWorldPoint({pixelWidth(), pixelHeight(), 0});
    return Rect::MinMax(lo.x, lo.y, hi.x, hi.y);
}

}  // namespace engine
