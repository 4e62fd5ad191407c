/*
 * Runs a coin from activation to payout. OnEnable disarms it and starts the timer, so SetValue has
 * to come after activation. A tap or the timer then reaches CollectCoin, which lets one collection
 * through and starts the animation. The gold is added when the scale tween completes, just before
 * the object is despawned.
 */
#include "economy/GoldCoinScript.h"

#include "app/pools/PoolUtils.h"
#include "economy/GoldManager.h"
#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"

void GoldCoinScript::CollectSprites() {
    spriteRenderers.clear();
    for (auto* sprite : gameObject()->GetComponentsInChildren<engine::SpriteRenderer>(true)) spriteRenderers.emplace_back(sprite);
}

void GoldCoinScript::OnCloned(const engine::CloneMap& map) {
    for (auto& sprite : spriteRenderers) sprite = map.Map(sprite);
}

void GoldCoinScript::Awake() {
    CollectSprites();
    // Kept because a pick-up grows the coin to 1.5 times its size; OnEnable restores the scale
    // from here.
    initialScale_ = transform().localScale();
}

void GoldCoinScript::OnEnable() {
    goldManager = nullptr;
    goldAdded = false;
    coinValue = engine::BigDouble::Zero;
    if (spriteRenderers.empty()) CollectSprites();
    for (auto& sprite : spriteRenderers)
        if (sprite) sprite->color.a = 1;
    transform().SetLocalScale(initialScale_);
    autoCollectRoutine_ = StartRoutine(AutoCollectAfterDelay(AutoCollectSeconds));
}

void GoldCoinScript::OnDisable() { StopRoutine(autoCollectRoutine_); }

void GoldCoinScript::SetValue(const engine::BigDouble& value, GoldManager* manager) {
    coinValue = value;
    goldManager = manager;
}

engine::Routine GoldCoinScript::AutoCollectAfterDelay(float delay) {
    co_await engine::WaitForSeconds(delay);
    CollectCoin();
}

void GoldCoinScript::CollectCoin() {
    // An unarmed coin leaves before goldAdded is set, so a tap that comes too early does not use
    // up the one collection.
    if (goldAdded || !goldManager) return;
    goldAdded = true;
    AnimateAndCollect();
}

void GoldCoinScript::SetSortingLayer(const std::string& layerName) {
    for (auto& sprite : spriteRenderers)
        if (sprite) sprite->sortingLayerName = layerName;
}

void GoldCoinScript::AnimateAndCollect() {
    SetSortingLayer(newSortingLayerName);
    engine::Transform& t = transform();
    engine::Tweens::MoveY(t, t.position().y + 0.1f, CollectSeconds).SetEase(engine::Ease::OutQuad);
    for (auto& sprite : spriteRenderers)
        if (sprite) engine::Tweens::Fade(*sprite, 0.0f, CollectSeconds);
    engine::Ref<GoldCoinScript> self(this);
    // Payout and return to the pool hang on this tween alone; the move and the fade are only
    // visual.
    engine::Tweens::Scale(t, t.localScale() * 1.5f, CollectSeconds)
        .SetEase(engine::Ease::OutQuad)
        .OnComplete([self] {
            if (!self) return;
            if (self->goldManager) self->goldManager->AddCoinGold(self->coinValue);
            PoolUtils::DespawnOrDestroy(self->gameObject());
        });
}
