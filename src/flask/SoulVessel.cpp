#include "flask/SoulVessel.h"

#include <bit>
#include <cstring>

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Startup.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"

namespace {
engine::Ref<SoulVessel> current;
engine::StartupHook resetCurrent{engine::StartupPhase::SubsystemRegistration, "SoulVessel.Current",
                                 [] { current = nullptr; }};

template <class Out>
void Push(Out& out, float v) { out.Put(std::bit_cast<uint32_t>(v)); }
template <class Out>
void Push(Out& out, engine::Vector2 v) {
    Push(out, v.x);
    Push(out, v.y);
}
template <class Out>
void Push(Out& out, engine::Vector3 v) {
    Push(out, v.x);
    Push(out, v.y);
    Push(out, v.z);
}
template <class Out>
void Push(Out& out, const void* p) {
    const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
    out.Put(static_cast<uint32_t>(bits));
    out.Put(static_cast<uint32_t>(bits >> 32));
}

bool SameBits(engine::Vector3 a, engine::Vector3 b) {
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}
}  // namespace

SoulVessel* SoulVessel::Current() { return current.get(); }

engine::Vector3 SoulVessel::Position() const { return transform().position(); }

void SoulVessel::OnEnable() {
    current = this;
    inputs_.count = 0;  // worked out afresh after a pause
}

bool SoulVessel::Inputs::operator==(const Inputs& o) const {
    return count == o.count && std::memcmp(bits.data(), o.bits.data(), count * sizeof(uint32_t)) == 0;
}

void SoulVessel::OnDisable() {
    if (current.get() == this) current = nullptr;
}

bool SoulVessel::ReadInputs(const engine::RectTransform& widget, const engine::Camera& camera,
                            Inputs& out) const {
    out.count = 0;
    const engine::RectTransform* top = nullptr;
    int levels = 0;
    for (const engine::RectTransform* r = &widget; r; r = r->parentRect()) {
        if (++levels > kMaxLevels) return false;
        const engine::Transform& t = r->transform();
        Push(out, r);
        Push(out, r->anchorMin);
        Push(out, r->anchorMax);
        Push(out, r->pivot);
        Push(out, r->anchoredPosition);
        Push(out, r->sizeDelta);
        Push(out, t.localScale());
        Push(out, t.localRotationZ());
        top = r;
    }
    const engine::UiParts& topParts = top->parts();
    const engine::Canvas* canvas = topParts.canvas;
    Push(out, canvas);
    const bool overlay = canvas && canvas->renderMode == engine::RenderMode::ScreenSpaceOverlay;
    out.Put(canvas ? static_cast<uint32_t>(canvas->renderMode) : 0xffffffffu);
    if (overlay) {
        // The canvas's scale as Canvas::scaleFactor finds it, without its walks: a box above
        // the widget with no parent at all tops the root canvas and carries its scaler.
        if (top != &widget && !top->transform().parent()) {
            const engine::CanvasScaler* scaler = topParts.scaler;
            Push(out, scaler && scaler->enabled() ? scaler->ComputeScaleFactor(engine::Screen::size()) : 1.0f);
        } else {
            Push(out, canvas->scaleFactor());
        }
    } else {
        // A box in the world: its place comes from the whole transform above it.
        const engine::Transform& t = top->transform();
        Push(out, t.TransformPoint({0, 0, 0}));
        Push(out, t.TransformPoint({1, 0, 0}));
        Push(out, t.TransformPoint({0, 1, 0}));
    }
    Push(out, engine::Screen::size());
    Push(out, &camera);
    Push(out, camera.transform().position());
    Push(out, camera.orthographicSize);
    return true;
}

void SoulVessel::LateUpdate() {
    if (!follow || !follow->gameObject()->activeInHierarchy()) return;
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    const bool known = ReadInputs(*follow, *camera, scratch_);
    if (!known || inputs_.count == 0 || !(scratch_ == inputs_)) {
        const engine::Rect screen = follow->ScreenRect();
        placed_ = screen.width > 0 && screen.height > 0;
        if (placed_) {
            const engine::Vector2 centre = screen.center();
            place_ = camera->ScreenToWorldPoint({centre.x, centre.y, 0});
            place_.z = 0;
        }
        if (known) inputs_ = scratch_;
        else inputs_.count = 0;
    }
    if (!placed_) return;
    // A root vessel already there needs no move (the move would only mark it changed).
    engine::Transform& t = transform();
    if (t.parent() || !SameBits(t.position(), place_)) t.SetPosition(place_);
}
