#pragma once
// The running fox: faces where it goes, tilts its nose up when it climbs and down when it
// descends (whichever way it faces), draws by its height, and takes the front or back
// sorting layer while it is inside a zone tagged "FrontCollider" or "BackCollider" (a
// front zone wins). Its object carries a trigger collider and a kinematic body so the
// zones see it.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"

namespace engine {
class Collider2D;
class SpriteRenderer;
class Transform;
}  // namespace engine

class FoxAgentController : public engine::Behaviour<FoxAgentController> {
public:
    static constexpr float FacingThreshold = 0.01f;

    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    bool spriteFacesRightWhenFlipXFalse = true;
    bool defaultFacingRight = true;
    float facingRightZRotation = 0;  // tilt in degrees; its size is the tilt when the agent wakes
    bool lockZRotation = true;
    bool autoUpdateSortingOrder = true;
    int sortingPrecision = 100;
    int sortingOffset = 0;
    std::string baseSortingLayer = "layer1";
    std::string frontSortingLayer = "LayerFrontCollider";
    std::string backSortingLayer = "LayerBackCollider";

    // The zRotation argument is not used: the tilt is the agent's own.
    void Initialize(engine::Transform* followTarget, float zRotation, bool keepZRotation);
    void SetTarget(engine::Transform* followTarget);
    void ClearTarget() { target_ = nullptr; }
    void SetMovementDirection(float x, float y);
    void LookTowards(engine::Vector3 point);
    void UpdateFacingImmediate();
    void SetFacingRight(bool right);
    void ForceRotation(float zRotation, bool keepLocked);
    void ResetSortingLayerState();

    bool facingRight() const { return facingRight_; }
    float verticalSign() const { return verticalSign_; }
    int frontColliderCount() const { return frontCount_; }
    int backColliderCount() const { return backCount_; }
    engine::Transform* target() const;

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override { ResetSortingLayerState(); }
    void OnTriggerEnter2D(engine::Collider2D* other) override;
    void OnTriggerExit2D(engine::Collider2D* other) override;

private:
    void ApplyFacing();
    void ApplyLockedRotation();
    void UpdateSortingOrder();
    void SetLayer(const std::string& name);

    engine::Ref<engine::GameObject> target_;
    bool facingRight_ = true;
    float rotationMagnitude_ = 0;
    bool rotationLocked_ = true;
    float verticalSign_ = 1;
    int frontCount_ = 0, backCount_ = 0;
};
