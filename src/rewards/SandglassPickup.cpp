#include "rewards/SandglassPickup.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "app/audio/DualVolumeControl.h"
#include "app/pools/PoolUtils.h"
#include "rewards/SandglassManager.h"
#include "engine/anim/Ease.h"
#include "engine/anim/Tweens.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Light2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"

namespace {

engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "SandglassPickup.Reset",
                              [] { SandglassPickup::pointerIsDown = false; });

bool IsShadowName(const std::string& name) {
    if (name.size() != 6) return false;
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower == "shadow";
}

engine::GameObject* FindShadow(engine::GameObject* root) {
    if (!root) return nullptr;
    if (engine::Transform* child = root->transform().Find("Shadow")) return child->gameObject();
    for (engine::Transform* t : {&root->transform()}) {
        std::vector<engine::Transform*> open{t};
        while (!open.empty()) {
            engine::Transform* at = open.back();
            open.pop_back();
            for (int i = 0; i < at->childCount(); ++i) {
                engine::Transform* c = at->GetChild(i);
                if (IsShadowName(c->gameObject()->name())) return c->gameObject();
                open.push_back(c);
            }
        }
    }
    return nullptr;
}

}  // namespace

void SandglassPickup::OnCloned(const engine::CloneMap& map) {
    collectEffect = map.Map(collectEffect);
    spriteRoot = map.Map(spriteRoot);
    shadowRenderer = map.Map(shadowRenderer);
    groundLight = map.Map(groundLight);
}

void SandglassPickup::Awake() {
    collider_ = GetComponent<engine::Collider2D>();
    sprite_ = GetComponent<engine::SpriteRenderer>();
    if (!sprite_) sprite_ = GetComponentInChildren<engine::SpriteRenderer>(true);
    initialScale_ = transform().localScale();
    if (!spriteRoot && sprite_) spriteRoot = sprite_->gameObject();
    if (!shadowRenderer)
        if (engine::GameObject* shadow = FindShadow(spriteRoot ? spriteRoot.get() : gameObject()))
            shadowRenderer = shadow->GetComponent<engine::SpriteRenderer>();
    if (!shadowRenderer)
        if (engine::GameObject* shadow = FindShadow(gameObject())) shadowRenderer = shadow->GetComponent<engine::SpriteRenderer>();
    if (shadowRenderer && shadowRenderer.get() == sprite_.get()) shadowRenderer.reset();
    shadowWasEnabled_ = shadowRenderer ? shadowRenderer->enabled() : true;
    if (!groundLight) groundLight = GetComponentInChildren<engine::Light2D>(true);
    if (engine::Light2D* glow = groundLight.get()) {
        baseLightIntensity_ = glow->intensity;
        baseLightOuterRadius_ = glow->radius > 0 ? glow->radius : 1.0f;
    }
    UpdateSorting();
    awoken_ = true;
}

void SandglassPickup::OnEnable() {
    isCollected_ = false;
    if (!manager) manager = SandglassManager::Instance;
    if (SandglassManager* owner = manager.get()) owner->RegisterPickup(this);
    if (engine::Collider2D* c = collider_.get()) c->SetEnabled(true);
    if (engine::SpriteRenderer* s = sprite_.get()) {
        s->SetEnabled(true);
        s->color = s->color.WithAlpha(1);
    }
    if (engine::SpriteRenderer* shadow = shadowRenderer.get()) shadow->SetEnabled(shadowWasEnabled_);
    if (engine::Light2D* glow = groundLight.get()) {
        glow->SetEnabled(true);
        if (baseLightOuterRadius_ > 0) glow->radius = baseLightOuterRadius_;
        if (baseLightIntensity_ > 0) glow->intensity = baseLightIntensity_;
    }
    if (awoken_) transform().SetLocalScale(initialScale_);
    if (enableFloating && floatingAmplitude > 0 && floatingCycleDuration > 0.05f) {
        baseLocalY_ = spriteRoot ? spriteRoot->transform().localPosition().y : 0.0f;
        StartFloating();
    }
}

void SandglassPickup::OnDisable() {
    StopFloating();
    if (SandglassManager* owner = manager.get()) owner->UnregisterPickup(this);
    pointerIsDown = false;
}

void SandglassPickup::Update() {
    if (updateSortingContinuously) UpdateSorting();
}

void SandglassPickup::UpdateSorting() {
    if (engine::SpriteRenderer* s = sprite_.get())
        s->sortingOrder = -static_cast<int>(s->transform().position().y * sortingPrecision);
}

// --- floating --------------------------------------------------------------------------------

void SandglassPickup::StartFloating() {
    StopFloating();
    engine::Transform* root = spriteRoot ? &spriteRoot->transform() : nullptr;
    engine::Tween move = root ? engine::Tweens::MoveLocalY(*root, baseLocalY_ + floatingAmplitude, floatingCycleDuration)
                              : engine::Tweens::MoveY(transform(), transform().position().y + floatingAmplitude,
                                                      floatingCycleDuration);
    floatTween_ = move.SetEase(engine::Ease::InOutSine)
                      .SetLoops(-1, engine::LoopType::Yoyo)
                      .SetTarget(this)
                      .OnUpdate([this] { UpdateLightWithFloat(); });
}

void SandglassPickup::StopFloating() {
    floatTween_.Kill();
    floatTween_ = {};
}

// The glow shrinks and dims a little as the glass rises.
void SandglassPickup::UpdateLightWithFloat() {
    engine::Light2D* glow = groundLight.get();
    if (!glow) return;
    float a = 0;
    if (spriteRoot) {
        a = floatingAmplitude != 0
                ? std::clamp((spriteRoot->transform().localPosition().y - baseLocalY_) / floatingAmplitude, 0.0f, 1.0f)
                : 0.0f;
    } else if (floatingCycleDuration > 0) {
        const float t = std::fmod(engine::Time::time(), floatingCycleDuration);
        a = (1 - std::cos(3.14159265f * t / floatingCycleDuration)) / 2;
    }
    const float m = std::clamp(lightRadiusMinMultiplier, 0.1f, 1.0f);
    if (baseLightOuterRadius_ > 0) glow->radius = baseLightOuterRadius_ * (1 + (m - 1) * a);
    if (scaleLightIntensity && baseLightIntensity_ > 0) glow->intensity = baseLightIntensity_ * (1 - 0.15f * a);
}

// --- collecting ------------------------------------------------------------------------------

void SandglassPickup::OnPointerDown(engine::PointerEventData&) {
    pointerIsDown = true;
    Collect();
}

void SandglassPickup::OnPointerEnter(engine::PointerEventData&) {
    if (pointerIsDown) Collect();
}

void SandglassPickup::Initialize(SandglassManager* owner) {
    manager = owner;
    if (owner) owner->RegisterPickup(this);
}

void SandglassPickup::Collect() {
    if (isCollected_) return;
    if (!manager) manager = SandglassManager::Instance;
    if (SandglassManager* owner = manager.get()) {
        owner->TryConsumePickup(this);
        return;
    }
    MarkCollected();
    BeginConsumedVisuals();
    CompleteConsume();
}

void SandglassPickup::MarkCollected() {
    if (isCollected_) return;
    isCollected_ = true;
    if (engine::Collider2D* c = collider_.get()) c->SetEnabled(false);
}

void SandglassPickup::BeginConsumedVisuals() {
    StopFloating();
    if (engine::SpriteRenderer* s = sprite_.get()) s->SetEnabled(false);
    if (engine::SpriteRenderer* shadow = shadowRenderer.get()) shadow->SetEnabled(false);
    if (engine::Light2D* glow = groundLight.get()) glow->SetEnabled(false);
    PlayCollectFeedback();
}

void SandglassPickup::CompleteConsume() {
    if (SandglassManager* owner = manager.get()) owner->UnregisterPickup(this);
    PoolUtils::DespawnOrDestroy(gameObject());
}

void SandglassPickup::PlayCollectFeedback() {
    if (engine::ParticleSystem* fx = collectEffect.get()) {
        const engine::Vector3 at = fx->transform().position();
        fx->transform().SetParent(nullptr, true);
        fx->transform().SetPosition(at);
        fx->Play();
        collectEffect.reset();  // it belongs to the field now; the pool gets a fresh one on reuse
        PoolUtils::DespawnOrDestroy(fx->gameObject(), fx->main.duration + fx->main.startLifetime.max);
    }
    if (DualVolumeControl* hub = DualVolumeControl::Instance) {
        hub->PlaySandGlassSound();
    } else if (collectSfx) {
        // Its own voice outlives the pickup, which leaves for its pool at once.
        auto* voice = engine::GameObject::Create("SandglassSfx");
        voice->transform().SetPosition(transform().position());
        auto* source = voice->AddComponent<engine::AudioSource>();
        source->playOnAwake = false;
        source->clip = collectSfx;
        source->volume = std::clamp(sfxVolume, 0.0f, 1.0f);
        source->Play();
        engine::Destroy(voice, std::max(0.1f, collectSfx->length()));
    }
}
