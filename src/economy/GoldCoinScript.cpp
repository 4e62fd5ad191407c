#include "economy/GoldCoinScript.h"

#include "app/pools/PoolUtils.h"
#include "economy/GoldManager.h"
#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"

void GoldCoinScript::Awake() { baseScale_ = transform().localScale(); }

void GoldCoinScript::OnEnable() {
    collected = false;
    transform().SetLocalScale(baseScale_);
}

void GoldCoinScript::CollectCoin() {
    if (collected || !GoldManager::Instance || !isActiveAndEnabled()) return;
    collected = true;
    StartRoutine(CollectAnimation());
}

engine::Routine GoldCoinScript::CollectAnimation() {
    engine::Transform& t = transform();
    engine::Tweens::MoveY(t, t.position().y + 0.35f, collectSeconds).SetEase(engine::Ease::OutQuad);
    engine::Tweens::Scale(t, t.localScale() * 1.4f, collectSeconds).SetEase(engine::Ease::OutBack);
    co_await engine::WaitForSeconds(collectSeconds);
    if (GoldManager* gold = GoldManager::Instance) {
        engine::BigDouble paid = gold->AddGold(false, false, false, false, goldMultiplier);
        gold->ShowGoldGain(paid, t.position());
    }
    PoolUtils::DespawnOrDestroy(gameObject());
}
