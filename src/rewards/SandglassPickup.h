#pragma once
// A sandglass lying on the field: it floats with its glow breathing, and a touch (or a press
// slid over it from another sandglass, or the tap collector) hands it to the sandglass manager,
// which flies its picture to the card inventory and adds one artifact card.
#include <memory>

#include "app/ui/ICollectable.h"
#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"
#include "engine/ui/EventHandlers.h"

namespace engine {
class AudioClip;
class Collider2D;
class Light2D;
class ParticleSystem;
class SpriteRenderer;
}  // namespace engine
class SandglassManager;

class SandglassPickup : public engine::Behaviour<SandglassPickup>,
                        public ICollectable,
                        public engine::IPointerDownHandler,
                        public engine::IPointerEnterHandler,
                        public engine::IPointerUpHandler {
public:
    engine::Ref<engine::ParticleSystem> collectEffect;
    std::shared_ptr<engine::AudioClip> collectSfx;
    float sfxVolume = 1;
    bool enableFloating = true;
    float floatingAmplitude = 0.15f;
    float floatingCycleDuration = 1.6f;
    engine::Ref<engine::GameObject> spriteRoot;  // the sprite's object when unset
    engine::Ref<engine::SpriteRenderer> shadowRenderer;
    engine::Ref<engine::Light2D> groundLight;
    float lightRadiusMinMultiplier = 0.6f;
    bool scaleLightIntensity = true;
    bool updateSortingContinuously = true;
    float sortingPrecision = 100;
    engine::Ref<SandglassManager> manager;
    // Cleared on every release: a press elsewhere must not collect a sandglass the pointer
    // later merely passes over.
    static inline bool pointerIsDown = false;

    bool IsCollected() const { return isCollected_; }
    // Once: the manager takes it (or, without one, it simply goes).
    void Collect();
    void Initialize(SandglassManager* owner);
    void MarkCollected();
    void BeginConsumedVisuals();
    void CompleteConsume();
    void PlayCollectFeedback();
    engine::SpriteRenderer* Sprite() const { return sprite_.get(); }

    void OnCollectedByTouch() override { Collect(); }
    void OnPointerDown(engine::PointerEventData&) override;
    void OnPointerEnter(engine::PointerEventData&) override;
    void OnPointerUp(engine::PointerEventData&) override { pointerIsDown = false; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    void StartFloating();
    void StopFloating();
    void UpdateLightWithFloat();
    void UpdateSorting();

    engine::Ref<engine::Collider2D> collider_;
    engine::Ref<engine::SpriteRenderer> sprite_;
    engine::Tween floatTween_;
    engine::Vector3 initialScale_{1, 1, 1};
    bool isCollected_ = false;
    float baseLocalY_ = 0;
    float baseLightOuterRadius_ = -1;
    float baseLightIntensity_ = -1;
    bool shadowWasEnabled_ = true;
    bool awoken_ = false;
};
