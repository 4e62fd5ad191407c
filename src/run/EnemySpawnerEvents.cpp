// Manual events from the event portals: each interrupts the wave loop, clears the
// field under the boss-fight screen, places its enemies, and puts the run back on the
// wave it left once they are gone. The boss-fight flag is held for the whole event, so
// no wave, goblin, elite or overflow portal starts meanwhile.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "app/audio/DualVolumeControl.h"
#include "app/ui/ButtonHighlightManager.h"
#include "combat/archer/TargetManager.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "rewards/EventManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Light2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"
#include "run/EnemySpawnerBody.h"

namespace {

using engine::GameObject;
using Id = EnemySpawnerBody::ManualEventId;

constexpr engine::Vector2 kGoblinDungeonFallback{3.0f, 1.69f};
constexpr const char* kChaosIntro = "<size=42%>A legion of foes, a feast of souls!</size>";

// Relies on both enums giving the same number to the same event.
EventManager::EventPortalId PortalOf(Id id) { return static_cast<EventManager::EventPortalId>(static_cast<int>(id)); }

void MarkCompleted(Id id) {
    if (EventManager* events = EventManager::Instance) events->MarkEventCompleted(EventManager::GetCompletionId(PortalOf(id)));
}

// A chaos entry's time: the i-th of count on a square ramp over the event's duration.
float ChaosRampTime(int i, int count, float duration) {
    // The floor of 1 avoids dividing by zero for a single entry, which then comes at time 0. Five
    // entries over 20 seconds come at 0, 1.25, 5, 11.25 and 20, so the gaps widen towards the end.
    const float f = static_cast<float>(i) / static_cast<float>(std::max(1, count - 1));
    return f * f * duration;
}

// Ties go to the even integer, as the single-precision products are rounded.
int RoundEven(float v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

// --- starting ------------------------------------------------------------------------------

void EnemySpawnerBody::StartManualEvent(int eventId) {
    // An unknown id returns before the target is cleared and changes nothing.
    switch (eventId) {
    case 0: StartGoblinDungeon(); break;
    case 1: StartChaosEvent(); break;
    case 2: StartEliteSkullbreakerEvent(); break;
    case 3: StartEldrynoxEvent(); break;
    case 4: StartTreasureChestEvent(); break;
    default: return;
    }
    if (TargetManager* targets = TargetManager::Instance) targets->ClearTarget();
}

// The start methods differ only in id, title and spawn step. BeginManualEvent does the shared work
// and calls the step last, on a cleared field.
void EnemySpawnerBody::StartGoblinDungeon() {
    BeginManualEvent(Id::GoblinDungeon, "Goblin Portal", &EnemySpawnerBody::SpawnGoblinDungeonEnemy);
}
void EnemySpawnerBody::StartChaosEvent() { BeginManualEvent(Id::ChaosEvent, "Chaos Portal", &EnemySpawnerBody::BeginChaosWave); }
void EnemySpawnerBody::StartEliteSkullbreakerEvent() {
    BeginManualEvent(Id::EliteSkullbreaker, "Skullbreaker", &EnemySpawnerBody::BeginSkullbreakerSequence);
}
void EnemySpawnerBody::StartEldrynoxEvent() { BeginManualEvent(Id::Eldrynox, "Eldrynox", &EnemySpawnerBody::SpawnEldrynoxEnemy); }
void EnemySpawnerBody::StartTreasureChestEvent() {
    BeginManualEvent(Id::TreasureChest, "Treasure Chest", &EnemySpawnerBody::BeginTreasureChestHorde);
}

// Takes the run over for one event. The order matters: first note where the run stood, then stop
// what could still spawn, then clear the field, and only then place the event's enemies.
// EndManualEvent undoes the flags, screen and buttons set here.
void EnemySpawnerBody::BeginManualEvent(ManualEventId id, std::string_view screenTitle, EventSpawnLogic spawnEventLogic) {
    ResetManualEventTracking();
    // Set before anything is spawned, because the event routines compare this id after their waits
    // and give up when it no longer matches.
    activeManualEventId = id;
    milestoneCreditedForActiveEvent = false;

    // Must come before the boss fight is stopped and the button hidden, or the altered state would
    // be what the run returns to.
    preEvent.Remember(waveInWorld, IsBossButtonVisible(), battleBoss);

    StopCurrentBossFight();
    HideEternalBossRewardText();

    // Stopped before the field is cleared, so the wave loop cannot add enemies behind the
    // clearing.
    StopRoutine(spawnWavesCoroutine);
    spawnWavesCoroutine = {};
    // An event may replace one still in progress, whose routine would otherwise go on spawning.
    if (isEventActive) {
        StopRoutine(eventCoroutine);
        eventCoroutine = {};
    }

    ClearAllEnemies();
    // Two seconds in which the castle takes no harm while the field changes over.
    if (lifeManager) lifeManager->ActivateInvulnerability(2.0f);
    ClearCombatProjectilesAndEffects(true);

    // This is the flag held for the whole event; it must go down again on each way out, or the
    // waves stay blocked.
    bossTimerActive = true;
    SetBossButtonVisible(false);
    if (ButtonHighlightManager* bar = buttonHighlightManager.get())
        if (eventToggleIndex >= 0 && eventToggleIndex < static_cast<int>(bar->mainToggles.size()))
            if (engine::Toggle* toggle = bar->mainToggles[eventToggleIndex].get()) toggle->SetIsOn(true);

    if (BossFightScreen) {
        BossFightScreen->SetActive(true);
        if (bossFightScreenTitle) bossFightScreenTitle->SetText(std::string(screenTitle));
    }
    // No second portal can be pressed until EndManualEvent turns the buttons on again.
    if (EventManager* events = EventManager::Instance) events->SetEventButtonsInteractable(false);

    if (spawnEventLogic) (this->*spawnEventLogic)();
    // The spawn logic may have ended the event already (nothing could be placed).
    if (activeManualEventId == id) isEventActive = true;
}

// Marks an enemy as the event's own and counts it. The spawn routines read this count to see
// whether anything is left, so an enemy that is not registered does not hold the event open.
void EnemySpawnerBody::RegisterManualEventEnemy(EnemyMovement* enemyMovement, bool markPassive) {
    if (!enemyMovement) return;
    enemyMovement->isEventEnemy = true;
    if (markPassive) enemyMovement->ConfigurePassiveEventPatrol();
    ++manualEventEnemiesAlive;
}

// --- the events' enemies ----------------------------------------------------------------------

void EnemySpawnerBody::SpawnGoblinDungeonEnemy() {
    // The portal panel is preferred, then the normal spawn panel, and the fixed point is used when
    // neither is set.
    engine::Collider2D* panel = portalSpawnPanel ? portalSpawnPanel.get() : spawnPanel.get();
    const engine::Vector2 at = panel ? GetElitePortalSpawnPosition(panel, eventBigGoblinEnemyPrefab.get(), kGoblinDungeonFallback)
                                     : kGoblinDungeonFallback;
    GameObject* goblin = eventBigGoblinEnemyPrefab ? SpawnWithPortal(eventBigGoblinEnemyPrefab.get(), at, nullptr) : nullptr;
    auto* movement = goblin ? goblin->GetComponent<EnemyMovement>() : nullptr;
    if (!movement) {
        // Without an EnemyMovement the object cannot be counted and the event would have nothing
        // to wait for. It is removed and the entry refunded.
        if (goblin) engine::Destroy(goblin);
        AbandonManualEvent(Id::GoblinDungeon);
        return;
    }
    RegisterManualEventEnemy(movement, true);
    AddEnemy(goblin, true);
}

void EnemySpawnerBody::SpawnEldrynoxEnemy() {
    // Every tenth world uses the wider distance, the same pair of values as the eternal boss
    // spawn. The next line picks the left side half of the time.
    float x = worldNumber % 10 == 0 ? 4.69f : 3.7f;
    if (engine::Random::value() < 0.5f) x = -x;
    GameObject* dragon =
        eventEldrynoxPrefab ? SpawnWithPortal(eventEldrynoxPrefab.get(), {x, 2.0f}, world.get()) : nullptr;
    auto* movement = dragon ? dragon->GetComponent<EnemyMovement>() : nullptr;
    if (!movement) {
        if (dragon) engine::Destroy(dragon);
        AbandonManualEvent(Id::Eldrynox);
        return;
    }
    RegisterManualEventEnemy(movement, false);
    AddEnemy(dragon, true);
}

void EnemySpawnerBody::BeginSkullbreakerSequence() {
    // Checked before the routine starts, so a missing prefab or panel gives the entry back at once
    // instead of after the first wait.
    if (!eventEliteSkullbreakerPrefab || !spawnPanel) {
        AbandonManualEvent(Id::EliteSkullbreaker);
        return;
    }
    // Not the event routine: flows that stop eventCoroutine leave the elites coming.
    StartRoutine(SpawnSkullbreakerElitesSequential());
}

// Brings the elites one at a time, two seconds apart. The event may end or be replaced during any
// of the waits, so the id is checked after each one.
engine::Routine EnemySpawnerBody::SpawnSkullbreakerElitesSequential() {
    co_await engine::WaitForSeconds(2.0f);
    if (activeManualEventId != Id::EliteSkullbreaker) co_return;
    // Announces all elites in advance. The alive count can fall to zero between two spawns, and
    // only this number tells that more are coming.
    manualEventEnemiesPendingSpawn = SkullbreakerEliteCount;
    int placed = 0;
    for (int i = 0; i < SkullbreakerEliteCount; ++i) {
        if (i > 0) {
            co_await engine::WaitForSeconds(2.0f);
            if (activeManualEventId != Id::EliteSkullbreaker) co_return;
        }
        GameObject* elite = nullptr;
        if (GameObject* prefab = eventEliteSkullbreakerPrefab.get(); prefab && spawnPanel) {
            const engine::Vector3 p = GetRandomPointInCollider(spawnPanel.get());
            elite = SpawnWithPortal(prefab, {p.x, p.y}, nullptr);
        }
        if (auto* movement = elite ? elite->GetComponent<EnemyMovement>() : nullptr) {
            AddEnemy(elite, true);
            RegisterManualEventEnemy(movement, false);
            ++placed;
        } else if (elite) {
            engine::Destroy(elite);
        }
        // Counts the turn, not the success; a failed spawn must not leave an elite pending for
        // good.
        manualEventEnemiesPendingSpawn = std::max(0, manualEventEnemiesPendingSpawn - 1);
    }
    // Every elite placed is already gone (or none came): nothing else would end the event.
    if (activeManualEventId == Id::EliteSkullbreaker && manualEventEnemiesAlive == 0) {
        // With no elite placed the entry is refunded and no milestone is credited. If some were
        // placed and have died, the event counts as won.
        if (placed == 0) AbandonManualEvent(Id::EliteSkullbreaker);
        else FinalizeActiveManualEvent();
    }
}

// Kept in eventCoroutine, unlike the skullbreaker routine, so whatever stops that handle also
// stops the horde.
void EnemySpawnerBody::BeginTreasureChestHorde() { eventCoroutine = StartRoutine(SpawnTreasureChestLootboxHorde()); }

engine::Routine EnemySpawnerBody::SpawnTreasureChestLootboxHorde() {
    co_await engine::WaitForSeconds(0.5f);
    if (activeManualEventId != Id::TreasureChest) co_return;
    // Ends the event and marks it completed, with no milestone credit. The constant id is passed
    // on because EndManualEvent clears the active one.
    if (!eventSmallEvilLootboxPrefab || !spawnPanel) {
        EndManualEvent(Id::TreasureChest);
        MarkCompleted(Id::TreasureChest);
        co_return;
    }
    // Held between 0 and the full count, so a setting above the horde's size just brings all of it
    // without delay.
    const int immediate = std::clamp(treasureChestImmediateLootboxCount, 0, TreasureChestEventLootboxCount);
    const engine::Vector2 d = treasureChestLootboxSpawnDelayRange, v = treasureChestLootboxMoveSpeedMultiplierRange;
    // The two ends may be set in either order: 1.5 and 0.5 still give 0.5 to 1.5. Delays do not go
    // below zero, and the speed factor stays at 0.01 or more so that a lootbox cannot stand still.
    const float delayLo = std::max(0.0f, std::min(d.x, d.y)), delayHi = std::max(delayLo, std::max(d.x, d.y));
    const float speedLo = std::max(0.01f, std::min(v.x, v.y)), speedHi = std::max(speedLo, std::max(v.x, v.y));
    // Asked for the whole horde before the first one spawns, not one by one in the loop.
    EnsurePoolForRuntimeSpawn(eventSmallEvilLootboxPrefab.get(), TreasureChestEventLootboxCount);
    manualEventEnemiesPendingSpawn = TreasureChestEventLootboxCount;
    for (int i = 0; i < TreasureChestEventLootboxCount; ++i) {
        // The first boxes come within one frame, and each later one waits its own random delay.
        // With 10 immediate boxes the eleventh is the first to wait.
        if (i >= immediate) {
            co_await engine::WaitForSeconds(engine::Random::Range(delayLo, delayHi));
            if (activeManualEventId != Id::TreasureChest) co_return;
        }
        // At the cap of live enemies this lootbox is skipped for good.
        GameObject* box = SpawnEnemyFromSpawnPanelInternal(eventSmallEvilLootboxPrefab.get(),
                                                           engine::Random::Range(speedLo, speedHi), true, false);
        if (auto* movement = box ? box->GetComponent<EnemyMovement>() : nullptr) {
            // Set up on each spawn, before the box is counted as the event's enemy.
            movement->ConfigureAsOneShotEventEnemy();
            movement->SuppressGoldRewardForCurrentSpawn();
            RegisterManualEventEnemy(movement, false);
        }
        manualEventEnemiesPendingSpawn = std::max(0, manualEventEnemiesPendingSpawn - 1);
    }
    eventCoroutine = {};
    // Covers a horde whose boxes were all skipped or have already died by the time the last turn
    // is over. Without this the event could stay open with nobody left.
    if (manualEventEnemiesAlive == 0 && activeManualEventId == Id::TreasureChest) FinalizeActiveManualEvent();
}

// --- the chaos event ----------------------------------------------------------------------------

void EnemySpawnerBody::BeginChaosWave() {
    SetBossButtonVisible(false);
    eventCoroutine = StartRoutine(SpawnChaosWave());
}

// Splits the chaos wave into normal and big enemies in the proportion of a full wave of this
// world. Example: baseEnemies 10, world 20 and multiplier 1 give t = 2 and n = 30 - 8 + 2 = 24,
// halved to a total of 12, of which 1 is big and 11 are normal.
void EnemySpawnerBody::GetChaosEventEnemyCounts(int& normalEnemies, int& bigEnemies) const {
    const int w = std::max(1, worldNumber);
    const int t = w / 10;
    const int n = std::max(0, std::max(1, baseEnemies + w) - 4 * t) + t;
    const float m = std::max(0.0f, eventMultiplier) * 0.5f;
    // A multiplier of zero or less brings nobody, while any positive one brings at least one
    // enemy.
    const int total = m <= 0 ? 0 : std::max(1, RoundEven(m * static_cast<float>(n)));
    // Big enemies are a share of the total, not an addition to it, and the clamp keeps the normal
    // count from going negative.
    const int big = n < 1 ? 0 : std::clamp(RoundEven(static_cast<float>(t) / static_cast<float>(n) * static_cast<float>(total)), 0, total);
    bigEnemies = big;
    normalEnemies = std::max(0, total - big);
}

// One drop per enemy of the wave, plus one when the flask charge reward applies. It is at least 1
// even if the wave is empty.
int EnemySpawnerBody::GetExpectedChaosEventSoulDropCount() const {
    int normal = 0, big = 0;
    GetChaosEventEnemyCounts(normal, big);
    return std::max(1, normal + big + (HasChaosEventFlaskChargeReward() ? 1 : 0));
}

bool EnemySpawnerBody::IsSoulEventSoulScalingActive() const {
    // An active event with no id counts as a chaos event too.
    return isEventActive && (!activeManualEventId || *activeManualEventId == Id::ChaosEvent);
}

int EnemySpawnerBody::GetExpectedSoulEventParticleDropCount() const {
    return IsSoulEventSoulScalingActive() ? GetExpectedChaosEventSoulDropCount() : 0;
}

// Read from the prefab, so the amount is known before the dragon appears. A missing prefab or
// component and a negative value all give 0.
int EnemySpawnerBody::GetEldrynoxDragonEssenceReward() const {
    GameObject* prefab = eventEldrynoxPrefab.get();
    auto* enemy = prefab ? prefab->GetComponent<EnemyMovement>() : nullptr;
    return enemy ? std::max(0, enemy->dragonEssenceReward) : 0;
}

EnemyMovement* EnemySpawnerBody::SpawnChaosEventEnemy(GameObject* prefab) {
    if (!prefab || !spawnPanel) return nullptr;
    GameObject* object = SpawnViaPool(prefab, GetRandomPointInCollider(spawnPanel.get()), world.get());
    auto* enemy = object ? object->GetComponent<EnemyMovement>() : nullptr;
    if (!enemy) return nullptr;
    // The troll is told apart by its prefab and is the only one given the flask reward.
    if (prefab == eventChaosTrollPrefab.get()) enemy->SetFullFlaskChargeOnDeathReward(true);
    AddEnemy(object, true);
    return enemy;
}

// Plays the intro, then spawns along a timetable made in advance, then waits for the field to
// empty. Only a run that is not over reaches the reward steps at the end.
engine::Routine EnemySpawnerBody::SpawnChaosWave() {
    isEventActive = true;
    StopRoutine(spawnWavesCoroutine);
    spawnWavesCoroutine = {};
    StartEventColorFade(true, 1.0f);
    co_await engine::WaitForSeconds(0.69f);
    // An intro still running from before would write to the same label.
    StopRoutine(ShowEventIntroTextCoroutine);
    ShowEventIntroTextCoroutine = StartRoutine(ShowEventIntroText());
    co_await engine::WaitForSeconds(0.42f);
    if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->StartBossMusic();

    int n = 0, b = 0;
    GetChaosEventEnemyCounts(n, b);
    std::vector<std::pair<float, engine::Ref<GameObject>>> schedule;
    schedule.reserve(static_cast<size_t>(n + b + 1));
    // Each kind gets its own ramp over the full duration, so big enemies are spread through the
    // event and do not wait for the normal ones to finish.
    for (int i = 0; i < n; ++i) schedule.emplace_back(ChaosRampTime(i, n, eventDuration), eventNormalEnemyPrefab);
    for (int i = 0; i < b; ++i) schedule.emplace_back(ChaosRampTime(i, b, eventDuration), eventBigEnemyPrefab);
    // The troll shares the last moment with the final enemies. It is added last and the sort is
    // stable, so it comes after them.
    if (eventChaosTrollPrefab) schedule.emplace_back(std::max(0.0f, eventDuration), eventChaosTrollPrefab);
    std::stable_sort(schedule.begin(), schedule.end(), [](const auto& a, const auto& c) { return a.first < c.first; });

    float elapsed = 0;
    size_t next = 0;
    while (next < schedule.size() && !gameOver) {
        // Goes by summed frame times. After a long frame the inner loop catches up and spawns
        // every entry that has come due.
        elapsed += engine::Time::deltaTime();
        while (next < schedule.size() && schedule[next].first <= elapsed) SpawnChaosEventEnemy(schedule[next++].second.get());
        co_await engine::NextFrame{};
    }
    while (!gameOver && HasProgressBlockingEnemies()) co_await engine::NextFrame{};

    eventCoroutine = {};
    // On game over only the field, the tint and the flag are dealt with. Credit and completion are
    // left to EndManualEventsAtGameOver.
    if (gameOver) {
        ClearAllEnemies();
        StartEventColorFade(false, 1.0f);
        isEventActive = false;
        co_return;
    }
    if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->StopBossMusic();
    StartEventColorFade(false, 1.0f);
    isEventActive = false;
    // Must precede EndManualEvent, which clears the active id the credit depends on.
    TryCreditActiveEventPortalMilestone("success");
    EndManualEvent(Id::ChaosEvent);
    MarkCompleted(Id::ChaosEvent);
    StartSpawnWavesSafe();
}

// --- ending ---------------------------------------------------------------------------------------

void EnemySpawnerBody::EndManualEvent(ManualEventId id) {
    bossTimerActive = false;
    isEventActive = false;
    if (EventManager* events = EventManager::Instance) events->SetEventButtonsInteractable(true);
    if (BossFightScreen) BossFightScreen->SetActive(false);
    // Without a remembered place the wave and the boss button stay as they are.
    if (std::optional<PreEventRun::Place> back = preEvent.Take()) {
        // An event begun past wave 4 returns to wave 4 with the boss button showing and no boss
        // battle under way. One begun in wave 2 goes back to wave 2 with its button and battle
        // state as they were.
        if (back->wave > 4) {
            battleBoss = false;
            waveInWorld = 4;
            SetBossButtonVisible(true);
        } else {
            waveInWorld = back->wave;
            battleBoss = back->battleBoss;
            SetBossButtonVisible(back->bossButtonVisible);
        }
        waveInWorld = std::max(1, waveInWorld);
    }
    // Leaves the id and counters alone if they already belong to another event.
    if (activeManualEventId == id) {
        activeManualEventId.reset();
        ResetManualEventTracking();
        milestoneCreditedForActiveEvent = false;
    }
    // Last, so the loop starts with the restored wave and the flag already down.
    StartSpawnWavesSafe();
}

void EnemySpawnerBody::FinalizeActiveManualEvent() {
    if (activeManualEventId) {
        // Copied because EndManualEvent clears the active id, and the completion mark still needs
        // it.
        const Id id = *activeManualEventId;
        TryCreditActiveEventPortalMilestone("finalize");
        EndManualEvent(id);
        MarkCompleted(id);
        activeManualEventId.reset();
        ResetManualEventTracking();
        milestoneCreditedForActiveEvent = false;
    }
    StartSpawnWavesSafe();
}

// For an event whose enemies could not be placed: ends it, refunds the entry and marks it
// completed without milestone credit. A second call, or one for another event, does nothing.
void EnemySpawnerBody::AbandonManualEvent(ManualEventId id) {
    if (activeManualEventId != id) return;
    EndManualEvent(id);
    if (EventManager* events = EventManager::Instance) {
        events->RefundEntry(PortalOf(id));
        events->MarkEventCompleted(EventManager::GetCompletionId(PortalOf(id)));
    }
}

void EnemySpawnerBody::TryCreditActiveEventPortalMilestone(std::string_view) {
    if (milestoneCreditedForActiveEvent || !activeManualEventId) return;
    if (!ShouldCountManualEventForPortalMilestone(*activeManualEventId)) return;
    // Raised before the notification, so an event is credited once even if several endings or the
    // notification itself lead back here.
    milestoneCreditedForActiveEvent = true;
    NotifyMilestoneEventPortalCompleted();
}

// Castle death ends every event: credited when due, all five marked completed.
void EnemySpawnerBody::EndManualEventsAtGameOver() {
    if (activeManualEventId) TryCreditActiveEventPortalMilestone("game_over");
    for (int i = 0; i < EventManager::PortalCount; ++i) {
        const Id id = static_cast<Id>(i);
        if (activeManualEventId == id) {
            bossTimerActive = false;
            isEventActive = false;
            if (BossFightScreen) BossFightScreen->SetActive(false);
            // The remembered place is dropped, so a later event's end cannot send the run back to
            // it.
            preEvent.Forget();
        }
        MarkCompleted(id);
    }
    milestoneCreditedForActiveEvent = false;
    activeManualEventId.reset();
    ResetManualEventTracking();
}

// Stops the event's spawning, clears the field and fades the tint back. It restarts no waves and
// does not itself touch the active id or the remembered place.
void EnemySpawnerBody::StopManualEventForBossFight() {
    StopRoutine(eventCoroutine);
    eventCoroutine = {};
    ClearAllEnemies();
    StartEventColorFade(false, 1.0f);
    isEventActive = false;
}

// --- the scene tint and the intro line ---------------------------------------------------------------

void EnemySpawnerBody::StartEventColorFade(bool toEvent, float duration) {
    // A disabled spawner starts no fade.
    if (!isActiveAndEnabled()) return;
    StartRoutine(toEvent ? FadeToEventColor(duration) : FadeBackToOriginal(duration));
}

engine::Routine EnemySpawnerBody::FadeToEventColor(float duration) {
    float t = 0;
    for (;;) {
        if (t >= 1) co_return;
        // t is the finished share of the fade: at 2 seconds, a frame of 0.5 seconds adds 0.25. The
        // lower limit avoids dividing by zero, so a duration of 0 is done in one step.
        t += engine::Time::deltaTime() / std::max(1e-4f, duration);
        // Clamped because the last step usually overshoots, and the fade has to finish on exactly
        // 1.
        tint.Apply(eventColor, std::clamp(t, 0.0f, 1.0f), true);
        co_await engine::NextFrame{};
    }
}

engine::Routine EnemySpawnerBody::FadeBackToOriginal(float duration) {
    float t = 0;
    for (;;) {
        if (t >= 1) co_return;
        t += engine::Time::deltaTime() / std::max(1e-4f, duration);
        // The same rising progress as in the fade towards the event; the last argument selects the
        // way back.
        tint.Apply(eventColor, std::clamp(t, 0.0f, 1.0f), false);
        co_await engine::NextFrame{};
    }
}

// Fades the line in for one second, holds it for two and fades it out for one.
engine::Routine EnemySpawnerBody::ShowEventIntroText() {
    engine::Label* label = victoryText.get();
    if (!label) co_return;
    // The label can be destroyed while the routine waits, so it is reached through this reference
    // and tested again after each wait.
    engine::Ref<engine::Label> keep(label);
    label->gameObject()->SetActive(true);
    label->SetText(kChaosIntro);
    // Fully transparent from the start, or the text would flash up before the fade.
    label->color = eventColor.WithAlpha(0);
    float timer = 0;
    while (timer < 1) {
        timer += engine::Time::deltaTime();
        if (!keep) co_return;
        keep->color = eventColor.WithAlpha(std::clamp(timer, 0.0f, 1.0f));
        co_await engine::NextFrame{};
    }
    co_await engine::WaitForSeconds(2.0f);
    timer = 0;
    while (timer < 1) {
        timer += engine::Time::deltaTime();
        if (!keep) co_return;
        keep->color = eventColor.WithAlpha(1 - std::clamp(timer, 0.0f, 1.0f));
        co_await engine::NextFrame{};
    }
    if (keep) keep->gameObject()->SetActive(false);
    // The routine is ending, so its handle is emptied and the next chaos event finds nothing to
    // stop.
    ShowEventIntroTextCoroutine = {};
}
