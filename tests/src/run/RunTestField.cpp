/*
 * Builds the standing enemy templates for the field and kills live enemies on demand.
 * KillTargetable works through the list Live makes from the spawner's active enemies.
 */
#include "src/run/RunTestField.h"

#include "combat/enemy/EnemyBody.h"

namespace runtest {

engine::GameObject* RunField::MakeTemplate(const std::string& name, bool boss) {
    auto* t = engine::GameObject::CreateTemplate(name);
    t->AddComponent<PooledId>()->tag = name;
    t->SetTag("Enemy");
    auto* e = t->AddComponent<EnemyBody>();
    e->isBoss = boss;
    e->speed = 0;
    e->bossSpeed = 0;
    e->useBossDeathSequence = false;
    e->playDeathParticles = false;
    return t;
}

std::vector<EnemyBody*> RunField::Live() const {
    std::vector<EnemyMovement*> live;
    spawner->GetActiveEnemies(&live);
    std::vector<EnemyBody*> out;
    for (EnemyMovement* e : live) out.push_back(EnemyBody::Of(e));
    return out;
}

int RunField::KillTargetable(bool bossesToo) {
    int n = 0;
    // Live returns its own vector, so a death that changes the spawner's list cannot upset this
    // loop.
    for (EnemyBody* e : Live())
        if (e->IsTargetable() && (bossesToo || !e->isBoss)) {
            // Booked before Die, under the wave current at that moment.
            ++killsByWave[spawner->WaveInWorld()];
            if (e->isBigEnemy) ++bigKills;
            e->Die();
            ++n;
        }
    return n;
}

}  // namespace runtest
