#pragma once
// The flask's catch area in the world: the object tagged "SoulVessel" that soul particles
// fly to and touch. It stands where the flask's widget shows on screen (kept there while
// the camera moves), or where the scene put it when there is no widget or camera.
#include <array>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace engine {
class Camera;
class Canvas;
class CanvasScaler;
class RectTransform;
}

class SoulVessel : public engine::Behaviour<SoulVessel> {
public:
    static constexpr const char* Tag = "SoulVessel";

    engine::Ref<engine::RectTransform> follow;  // the flask's widget; may be missing

    // The live vessel, or none.
    static SoulVessel* Current();
    engine::Vector3 Position() const;

    void OnEnable() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    // Everything the widget's place on screen and its point in the world are worked out
    // from (each box up the chain, the top canvas, the screen, the camera), as raw bits:
    // the same bits give the same answer, so the answer is kept until one of them moves.
    static constexpr int kMaxLevels = 16;  // a deeper chain is worked out every frame
    struct Inputs {
        std::array<uint32_t, kMaxLevels * 16 + 24> bits;
        size_t count = 0;
        void Put(uint32_t v) { bits[count++] = v; }
        bool operator==(const Inputs& o) const;
    };
    bool ReadInputs(const engine::RectTransform& widget, const engine::Camera& camera, Inputs& out) const;
    Inputs inputs_, scratch_;
    // What the kept answer was worked out from, by change stamps where they keep one (the
    // boxes' settings, the transforms up the chain, the camera's place) and as it stands
    // otherwise: while all of it holds, so do the inputs above, and a steady frame reads a
    // few numbers instead of the whole chain.
    struct Scale {  // the top scaler's settings, or the canvas's own answer
        const engine::CanvasScaler* scaler = nullptr;
        bool on = false;
        uint32_t mode = 0, matchMode = 0, constant = 0, referenceX = 0, referenceY = 0, match = 0, canvas = 0;
        bool operator==(const Scale&) const = default;
    };
    struct Stamps {
        bool valid = false;
        int widget = 0;
        size_t levels = 0;
        std::array<engine::Ref<engine::RectTransform>, kMaxLevels> chain;
        uint64_t boxes = 0, moves = 0;
        // The top's parts: while both live on the top they are its parts still (a component
        // added comes after them); otherwise the parts are asked.
        engine::Ref<engine::Canvas> canvasRef;
        engine::Ref<engine::CanvasScaler> scalerRef;
        const engine::Canvas* canvas = nullptr;
        const engine::CanvasScaler* scaler = nullptr;
        uint32_t mode = 0;
        Scale scale;
        uint32_t screenX = 0, screenY = 0;
        const engine::Camera* camera = nullptr;
        uint64_t cameraMoves = 0;
        uint32_t ortho = 0;
    };
    static Scale ScaleOf(const engine::RectTransform& widget, const engine::RectTransform& top,
                         const engine::Canvas* canvas, const engine::CanvasScaler* scaler);
    void RecordStamps(const engine::RectTransform& widget, const engine::Camera& camera);
    bool StampsHold(const engine::RectTransform& widget, const engine::Camera& camera) const;
    Stamps stamps_;
    bool placed_ = false;  // the kept answer moves the vessel
    engine::Vector3 place_{};
};
