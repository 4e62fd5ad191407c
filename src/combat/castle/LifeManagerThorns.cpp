// Thorns stacks the castle grows and spends on attackers, and the Thorned
// Bulwark reflection of hits dropped while invulnerable.
#include <algorithm>

#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/feedback/ThornsStackVisuals.h"
#include "engine/core/GameObject.h"
#include "state/StatLedger.h"

using engine::BigDouble;

namespace {
constexpr const char* kThornsSource = "Thorns";

// A pooled attacker the field has cleared, or one already dying, takes no
// thorns: the strike would land on an enemy that is no longer in the fight.
bool OnTheField(EnemyMovement* attacker) {
    // Null is allowed and counts as not on the field, so callers can pass an attacker they did not
    // check.
    return attacker && attacker->gameObject() && attacker->isActiveAndEnabled() && !attacker->IsDead();
}
}  // namespace

// Whole seconds between two stacks: a reduction of 4 gives 15 - 4 = 11. The floor of 1 second
// keeps a large reduction from bringing the wait in GenerateThornsStacks to zero or below.
float LifeManager::CurrentThornsCooldown() const {
    const int reduction =
        static_cast<int>(StatLedger::Game().Sum(Stat::ThornsCooldownReduction, SourceKind::SkillTree));
    return std::max(1.0f, static_cast<float>(baseThornsCooldown - reduction));
}

// Neither checks the maximum nor raises the event; callers do both. This lets GainThornsStacks add
// several stacks and notify once.
void LifeManager::AddThornsStack() {
    ++currentThornsStacks;
    if (thornsVisuals) thornsVisuals->AddSprite();
}

void LifeManager::ConsumeAllThornsStacks() {
    currentThornsStacks = 0;
    if (thornsVisuals) thornsVisuals->ResetAll();
    OnThornsStacksChanged.Raise(currentThornsStacks, maxThornsStacks);
}

void LifeManager::RedrawThornsSprites() {
    if (!thornsVisuals) return;
    thornsVisuals->ResetAll();
    for (int i = 0; i < currentThornsStacks; ++i) thornsVisuals->AddSprite();
}

// The wait comes after the growth, so the first stack appears at once. At the maximum the loop
// keeps its rhythm, so a spent stack returns at the next round and not a full cooldown later. The
// cooldown is read anew each round, so a changed reduction counts from the next wait.
engine::Routine LifeManager::GenerateThornsStacks() {
    while (thornsActive) {
        if (currentThornsStacks < maxThornsStacks) {
            AddThornsStack();
            OnThornsStacksChanged.Raise(currentThornsStacks, maxThornsStacks);
        }
        co_await engine::WaitForSeconds(CurrentThornsCooldown());
    }
}

void LifeManager::ApplyThornsActive(bool active) {
    // Without this check, a repeated "on" would start a second generation beside the first.
    if (active == thornsActive) return;
    thornsActive = active;
    if (active) {
        // While the castle is disabled only the flag is set; StartTimedRoutines then starts the
        // generation.
        if (isActiveAndEnabled()) thornsRoutine = StartRoutine(GenerateThornsStacks());
        return;
    }
    StopRoutine(thornsRoutine);
    ConsumeAllThornsStacks();
    EndThornedBulwarkWindow();
}

void LifeManager::GainThornsStacks(int amount) {
    if (amount < 1) return;
    for (int i = 0; i < amount && currentThornsStacks < maxThornsStacks; ++i) AddThornsStack();
    // Raised once for the whole gain, even when the stacks were already full.
    OnThornsStacksChanged.Raise(currentThornsStacks, maxThornsStacks);
}

void LifeManager::SetThornGrowthBonus(int bonusStacks) {
    if (baseMaxThornsStacks == 0) baseMaxThornsStacks = maxThornsStacks;
    bonusThornsStacksFromLegendary = std::max(0, bonusStacks);
    RecalculateMaxThornsStacks();
}

void LifeManager::RecalculateMaxThornsStacks() {
    // The maximum never falls below 1, and stacks above a lowered maximum are lost: 35 stacks
    // become 30 when it drops from 40 to 30.
    maxThornsStacks = std::max(1, baseMaxThornsStacks + bonusThornsStacksFromLegendary);
    currentThornsStacks = std::min(currentThornsStacks, maxThornsStacks);
    RedrawThornsSprites();
    OnThornsStacksChanged.Raise(currentThornsStacks, maxThornsStacks);
}

void LifeManager::SetThornedBulwarkBonus(float bonusPercent) {
    thornedBulwarkBonusPercent = std::max(0.0f, bonusPercent);
    thornedBulwarkEquipped = thornedBulwarkBonusPercent > 0.0f;
    if (!thornedBulwarkEquipped) EndThornedBulwarkWindow();
}

void LifeManager::ResetThorns() {
    ConsumeAllThornsStacks();
    EndThornedBulwarkWindow();
}

void LifeManager::TryTriggerThorns(EnemyMovement* attacker) {
    ++thornsTriggersTried;
    // An attacker that cannot be struck costs no stack, though the try above is still counted.
    if (currentThornsStacks <= 0 || !OnTheField(attacker)) return;
    SyncStats();
    // The stack is spent and announced before the damage, so code that reacts to the hit already
    // sees the lower count.
    --currentThornsStacks;
    if (thornsVisuals) thornsVisuals->RemoveSprite();
    OnThornsStacksChanged.Raise(currentThornsStacks, maxThornsStacks);
    // Grows with the castle's health at this moment: 200 health and 50 percent give 300 damage.
    const BigDouble damage = currentHealth * BigDouble(1.0 + ThornsDamagePercent() / 100.0);
    attacker->TakeDamage(damage, kThornsSource, std::nullopt, false, attacker->transform().position());
}

void LifeManager::BeginThornedBulwarkWindow() {
    // An open window keeps the stacks it took; running on would overwrite them with the current
    // count.
    if (thornedBulwarkWindowActive || thornedBulwarkConsumedStacks > 0) return;
    if (!thornedBulwarkEquipped || thornedBulwarkBonusPercent <= 0.0f) {
        thornedBulwarkWindowActive = false;
        thornedBulwarkConsumedStacks = 0;
        return;
    }
    // Taken before ConsumeAllThornsStacks sets the count to 0. From here on the stacks belong to
    // the window and no longer feed TryTriggerThorns.
    thornedBulwarkConsumedStacks = currentThornsStacks;
    if (thornedBulwarkConsumedStacks < 1) {
        thornedBulwarkWindowActive = false;
        return;
    }
    thornedBulwarkWindowActive = true;
    ConsumeAllThornsStacks();
}

void LifeManager::EndThornedBulwarkWindow() {
    thornedBulwarkWindowActive = false;
    thornedBulwarkConsumedStacks = 0;
}

// Opens a window when none is open, then spends all its stacks in one strike and closes it. If the
// attacker is off the field, the window stays open and keeps its stacks for a later one.
void LifeManager::HandleThornedBulwarkReflection(EnemyMovement* attacker) {
    if (!thornedBulwarkWindowActive || thornedBulwarkConsumedStacks < 1) BeginThornedBulwarkWindow();
    if (!thornedBulwarkWindowActive) return;
    if (!OnTheField(attacker) || thornedBulwarkBonusPercent <= 0.0f) return;
    // With 100 health, 50 percent thorns, 4 stacks and a bonus of 25 percent the strike deals 100
    // x 1.5 x 4 x 0.25 = 150.
    const BigDouble damage = currentHealth * BigDouble(1.0 + ThornsDamagePercent() / 100.0) *
                             BigDouble(static_cast<double>(thornedBulwarkConsumedStacks)) *
                             BigDouble(thornedBulwarkBonusPercent / 100.0);
    attacker->TakeDamage(damage, kThornsSource, std::nullopt, false, attacker->transform().position());
    EndThornedBulwarkWindow();
}
