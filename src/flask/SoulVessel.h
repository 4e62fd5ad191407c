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
    bool placed_ = false;  // the kept answer moves the vessel
    engine::Vector3 place_{};
};
