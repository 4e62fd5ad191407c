// The boss display's prediction: the current world's boss health and hit from the
// same growth tables as the live bosses, the template picked the way the boss
// choice picks it but without a random draw.
#include "combat/enemy/EnemyMath.h"
#include "combat/enemy/EnemyMovement.h"
#include "eternal/EternalRunModifierService.h"
#include "run/EnemySpawnerBody.h"

namespace {

const EnemyMovement* EnemyOf(const engine::GameObject* t) { return t ? t->GetComponent<EnemyMovement>() : nullptr; }

}  // namespace

bool EnemySpawnerBody::TryGetUpcomingBossPreview(engine::BigDouble& nextHp, engine::BigDouble& nextDmg, bool& isSpecial,
                                             int& nextWorld) {
    nextWorld = worldNumber;
    isSpecial = nextWorld % 10 == 0;
    engine::BigDouble base = 50;

    if (IsTwinThreatBossPairActive() || (isPrestigeBoost && nextWorld >= 100)) {
        engine::GameObject* prefab = nullptr;
        bossChoice.TryPreview(prestigeBossPrefabs, prefab);
        if (const EnemyMovement* e = EnemyOf(prefab)) base = e->bossHealth;
    } else {
        const TemplateList* pool = &bossPrefabs;
        const engine::GameObject* prefab = nullptr;
        if (isSpecial) {
            pool = &specialBossPrefabs;
            prefab = specialBossPrefabs.empty() ? nullptr : specialBossPrefabs.front().get();
        } else if (nextWorld % 10 == 5 && !midBossPrefabs.empty()) {
            pool = &midBossPrefabs;
            prefab = midBossPrefabs.front().get();
        } else {
            prefab = GetStandardBossPrefabForWorld(nextWorld);
        }
        if (const EnemyMovement* e = EnemyOf(prefab)) {
            base = e->bossHealth;
        } else {
            for (const auto& entry : *pool) {
                if (const EnemyMovement* first = EnemyOf(entry.get())) {
                    base = first->bossHealth;
                    break;
                }
            }
        }
    }

    nextHp = EnemyMath::PredictBossHp(nextWorld, base) *
             engine::BigDouble(EternalRunModifierService::GetEnemyHealthMultiplier(true));
    // The template's own damage percentage is left out, as the display always showed it.
    nextDmg = EnemyMath::PredictBossDamage(nextWorld) *
              engine::BigDouble(EternalRunModifierService::GetEnemyDamageMultiplier());
    return true;
}
