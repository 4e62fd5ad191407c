#include "run/GoblinMovement.h"

#include "app/audio/DualVolumeControl.h"
#include "app/pools/PoolUtils.h"
#include "app/save/SaveSlotManager.h"
#include "economy/CurrencyManager.h"
#include "economy/GoldManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"

void GoblinMovement::KillGoblin() {
    if (isDead || !isActiveAndEnabled()) return;
    isDead = true;
    if (auto* animator = GetComponentInChildren<engine::Animator>(); animator && animator->HasController() &&
                                                                    animator->controller()->FindParameter("die"))
        animator->SetTrigger("die");
    if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->PlayGoblinDeathSound();
    StartRoutine(DeathSequence());
}

engine::Routine GoblinMovement::DeathSequence() {
    co_await engine::WaitForSeconds(RewardDelaySeconds);
    if (GoldManager* gold = GoldManager::Instance; gold && SaveSlotManager::CurrentSlot() != SaveSlot::Eternal) {
        engine::BigDouble paid = gold->AddGold(false, true, false, false, 1.0f);
        gold->ShowGoldGain(paid, transform().position());
    }
    if (CurrencyManager* quests = CurrencyManager::Instance) quests->EnemyDefeated();
    co_await engine::WaitForSeconds(RemovalDelaySeconds);
    PoolUtils::DespawnOrDestroy(gameObject());
}
