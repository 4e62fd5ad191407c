#pragma once
// The flask's catch area in the world: the object tagged "SoulVessel" that soul particles
// fly to and touch. It stands where the flask's widget shows on screen (kept there while
// the camera moves), or where the scene put it when there is no widget or camera.
#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace engine {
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
};
