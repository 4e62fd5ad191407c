/*
 * Keeps an object at the world point under a UI widget's centre while doing little work on steady
 * frames. LateUpdate first asks StampsHold whether the recorded change stamps and settings still
 * match. If not, ReadInputs gathers the raw values and compares them with the kept set, and only a
 * difference there leads to a new projection through the camera. RecordStamps then renews the
 * quick check. ReadInputs, RecordStamps and StampsHold must cover the same inputs: one missing
 * from the stamps would leave the vessel at an old place.
 */
#include "flask/SoulVessel.h"

#include <algorithm>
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

// Floats go in as raw bits so that sets can be compared with memcmp. A NaN then equals itself, and
// 0.0 differs from -0.0, which costs no more than a needless recomputation.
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
void Push(Out& out, uint64_t bits) {
    out.Put(static_cast<uint32_t>(bits));
    out.Put(static_cast<uint32_t>(bits >> 32));
}
// Widened to 64 bits, so a pointer takes two words whatever its size on the platform.
template <class Out>
void Push(Out& out, const void* p) {
    Push(out, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)));
}

// The canvas's scale as Canvas::scaleFactor finds it, without its walks: a box above
// the widget with no parent at all tops the root canvas and carries its scaler.
float OverlayScale(const engine::RectTransform& widget, const engine::RectTransform& top,
                   const engine::UiParts& topParts) {
    if (&top != &widget && !top.transform().parent()) {
        const engine::CanvasScaler* scaler = topParts.scaler;
        return scaler && scaler->enabled() ? scaler->ComputeScaleFactor(engine::Screen::size()) : 1.0f;
    }
    return topParts.canvas->scaleFactor();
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
    // A count of 0 marks "no kept answer"; LateUpdate tests for it.
    inputs_.count = 0;  // worked out afresh after a pause
    stamps_.valid = false;
}

bool SoulVessel::Inputs::operator==(const Inputs& o) const {
    // Only the first count words are compared; those beyond are left over from earlier use or
    // never set.
    return count == o.count && std::memcmp(bits.data(), o.bits.data(), count * sizeof(uint32_t)) == 0;
}

void SoulVessel::OnDisable() {
    // If a second vessel was enabled after this one, current already points to that one and must
    // stay.
    if (current.get() == this) current = nullptr;
}

// Put does not check bounds, so the array must fit the longest set: 16 words per box for up to 16
// boxes, then at most 20 more, within 280. Anything pushed here in addition has to fit that size.
bool SoulVessel::ReadInputs(const engine::RectTransform& widget, const engine::Camera& camera,
                            Inputs& out) const {
    out.count = 0;
    const engine::RectTransform* top = nullptr;
    int levels = 0;
    for (const engine::RectTransform* r = &widget; r; r = r->parentRect()) {
        // On the 17th box the set is left half filled, so a caller must not use it after false.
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
        Push(out, OverlayScale(widget, *top, topParts));
    } else {
        // A box in the world: its place comes from the whole transform above it.
        const engine::Transform& t = top->transform();
        // The images of the origin and of one unit along x and y fix the position, turn and scale
        // of the box's plane.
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

// Takes the same branches as OverlayScale but keeps the settings the factor comes from instead of
// computing it. Without an overlay canvas the default value is returned, as no scale enters the
// inputs then.
SoulVessel::Scale SoulVessel::ScaleOf(const engine::RectTransform& widget, const engine::RectTransform& top,
                                      const engine::Canvas* canvas, const engine::CanvasScaler* scaler) {
    Scale out;
    if (!canvas || canvas->renderMode != engine::RenderMode::ScreenSpaceOverlay) return out;
    if (&top != &widget && !top.transform().parent()) {
        // OverlayScale's answer comes from these and the screen alone.
        out.scaler = scaler;
        if (scaler && scaler->enabled()) {
            out.on = true;
            out.mode = static_cast<uint32_t>(scaler->uiScaleMode);
            out.matchMode = static_cast<uint32_t>(scaler->screenMatchMode);
            out.constant = std::bit_cast<uint32_t>(scaler->scaleFactor);
            out.referenceX = std::bit_cast<uint32_t>(scaler->referenceResolution.x);
            out.referenceY = std::bit_cast<uint32_t>(scaler->referenceResolution.y);
            out.match = std::bit_cast<uint32_t>(scaler->matchWidthOrHeight);
        }
    } else {
        out.canvas = std::bit_cast<uint32_t>(canvas->scaleFactor());
    }
    return out;
}

void SoulVessel::RecordStamps(const engine::RectTransform& widget, const engine::Camera& camera) {
    Stamps& s = stamps_;
    // Stays false until the last field is written, so an early return leaves no half-made record
    // in force.
    s.valid = false;
    const engine::RectTransform* top = nullptr;
    size_t levels = 0;
    uint64_t boxes = 0;
    for (engine::RectTransform* r = const_cast<engine::RectTransform*>(&widget); r; r = r->parentRect()) {
        if (levels == kMaxLevels) return;
        s.chain[levels++] = r;
        // One maximum stands for the whole chain, which relies on a changed box taking a stamp
        // above those already seen.
        boxes = std::max(boxes, r->boxStamp());
        top = r;
    }
    // When the chain gets shorter, say from 5 boxes to 3, entries 3 and 4 are cleared.
    for (size_t i = levels; i < s.levels; ++i) s.chain[i] = nullptr;
    s.levels = levels;
    s.widget = widget.GetInstanceID();
    s.boxes = boxes;
    s.moves = widget.transform().WorldChangeStamp();
    const engine::UiParts& parts = top->parts();
    s.canvasRef = parts.canvas;
    s.scalerRef = parts.scaler;
    s.canvas = parts.canvas;
    s.scaler = parts.scaler;
    s.mode = parts.canvas ? static_cast<uint32_t>(parts.canvas->renderMode) : 0xffffffffu;
    s.scale = ScaleOf(widget, *top, parts.canvas, parts.scaler);
    const engine::Vector2 screen = engine::Screen::size();
    s.screenX = std::bit_cast<uint32_t>(screen.x);
    s.screenY = std::bit_cast<uint32_t>(screen.y);
    s.camera = &camera;
    s.cameraMoves = camera.transform().WorldChangeStamp();
    s.ortho = std::bit_cast<uint32_t>(camera.orthographicSize);
    s.valid = true;
}

// False does not mean the widget moved, only that the full inputs must be compared. A valid record
// has at least one box, which the lookup of the top below relies on.
bool SoulVessel::StampsHold(const engine::RectTransform& widget, const engine::Camera& camera) const {
    const Stamps& s = stamps_;
    if (!s.valid || s.chain[0].get() != &widget || widget.GetInstanceID() != s.widget) return false;
    // The kept boxes still live (a box gone from an object in the chain breaks it) and none
    // of their settings moved; the transforms' stamp covers every parent change on the way.
    uint64_t boxes = 0;
    for (size_t i = 0; i < s.levels; ++i) {
        const engine::RectTransform* r = s.chain[i].get();
        if (!r) return false;
        boxes = std::max(boxes, r->boxStamp());
    }
    if (boxes != s.boxes || widget.transform().WorldChangeStamp() != s.moves) return false;
    // Nothing above the top has gained a box.
    const engine::RectTransform& top = *s.chain[s.levels - 1].get();
    if (top.transform().parent() && top.parentRect()) return false;
    const engine::Canvas* canvas = s.canvasRef.get();
    const engine::CanvasScaler* scaler = s.scalerRef.get();
    // A missing scaler also leads to asking the parts, since an empty reference cannot show that
    // one has been added.
    if (!canvas || !scaler || canvas->gameObject() != top.gameObject()) {
        const engine::UiParts& parts = top.parts();
        canvas = parts.canvas;
        scaler = parts.scaler;
    }
    if (canvas != s.canvas || scaler != s.scaler) return false;
    if ((canvas ? static_cast<uint32_t>(canvas->renderMode) : 0xffffffffu) != s.mode) return false;
    if (!(ScaleOf(widget, top, canvas, scaler) == s.scale)) return false;
    const engine::Vector2 screen = engine::Screen::size();
    return std::bit_cast<uint32_t>(screen.x) == s.screenX && std::bit_cast<uint32_t>(screen.y) == s.screenY &&
           &camera == s.camera && camera.transform().WorldChangeStamp() == s.cameraMoves &&
           std::bit_cast<uint32_t>(camera.orthographicSize) == s.ortho;
}

// Without an active widget or a main camera the vessel stays where it stands.
void SoulVessel::LateUpdate() {
    if (!follow || !follow->gameObject()->activeInHierarchy()) return;
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    if (!StampsHold(*follow, *camera)) {
        // Something behind the kept answer may have moved: compare what it is worked out from.
        const bool known = ReadInputs(*follow, *camera, scratch_);
        // If the camera moved away and back, its stamp differs but the bits are equal, so place_
        // is kept. A chain too deep to read is worked out each time.
        if (!known || inputs_.count == 0 || !(scratch_ == inputs_)) {
            const engine::Rect screen = follow->ScreenRect();
            // An empty rectangle gives no centre to follow; that result is kept too, and the
            // vessel is not moved.
            placed_ = screen.width > 0 && screen.height > 0;
            if (placed_) {
                const engine::Vector2 centre = screen.center();
                place_ = camera->ScreenToWorldPoint({centre.x, centre.y, 0});
                place_.z = 0;
            }
            if (known) inputs_ = scratch_;
            else inputs_.count = 0;
        }
        // Done even when the inputs matched, so that the next steady frame passes the quick check
        // again.
        if (known) RecordStamps(*follow, *camera);
        else stamps_.valid = false;
    }
    if (!placed_) return;
    // A root vessel already there needs no move (the move would only mark it changed).
    engine::Transform& t = transform();
    if (t.parent() || !SameBits(t.position(), place_)) t.SetPosition(place_);
}
