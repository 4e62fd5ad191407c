// Manual events from the event portals: each interrupts the wave loop, clears the
// field under the boss-fight screen, places its enemies, and puts the run back on the
// wave it left once they are gone. The boss-fight flag is held for the whole event, so
// no wave, goblin, elite or overflow portal starts meanwhile.
#include "run/ManualEvents.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "app/audio/DualVolumeControl.h"
#include "app/ui/ButtonHighlightManager.h"
#include "combat/archer/TargetManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"
#include "rewards/EventManager.h"
#include "run/SpawnerSceneRefs.h"
#include "run/SpawnerTuning.h"

namespace {

using engine::GameObject;
using Id = ManualEvents::Id;

// Used as the spot itself when the scene has no spawn panel, and handed to the placement query
// when it has one.
constexpr engine::Vector2 kGoblinDungeonFallback{3.0f, 1.69f};
constexpr const char* kChaosIntro = "<size=42%>A legion of foes, a feast of souls!</size>";

// The cast goes by number, so Id and EventPortalId must keep the same values in the same order.
EventManager::EventPortalId PortalOf(Id id) { return static_cast<EventManager::EventPortalId>(static_cast<int>(id)); }

void MarkCompleted(Id id) {
    if (EventManager* events = EventManager::Instance) events->MarkEventCompleted(EventManager::GetCompletionId(PortalOf(id)));
}

// A chaos entry's time: the i-th of count on a square ramp over the event's duration.
float ChaosRampTime(int i, int count, float duration) {
    // With 5 entries over 10 s the times are 0, 0.625, 2.5, 5.625 and 10, so the crowd comes early
    // and thins out. A single entry divides by 1, not 0, and comes at once.
    const float f = static_cast<float>(i) / static_cast<float>(std::max(1, count - 1));
    return f * f * duration;
}

// Ties go to the even integer, as the single-precision products are rounded.
int RoundEven(float v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

void ManualEvents::SetBottomBar(ButtonHighlightManager* bar) { bottomBar_ = bar; }

// --- starting ------------------------------------------------------------------------------

void ManualEvents::Start(Host& host, int eventId) {
    // An unknown id returns before anything is interrupted. For the five known ones the current
    // target is dropped afterwards, since Begin has cleared the field it stood on.
    switch (eventId) {
    case 0: Begin(host, Id::GoblinDungeon, "Goblin Portal", &ManualEvents::SpawnGoblinDungeonEnemy); break;
    case 1: Begin(host, Id::ChaosEvent, "Chaos Portal", &ManualEvents::BeginChaosWave); break;
    case 2: Begin(host, Id::EliteSkullbreaker, "Skullbreaker", &ManualEvents::BeginSkullbreakerSequence); break;
    case 3: Begin(host, Id::Eldrynox, "Eldrynox", &ManualEvents::SpawnEldrynoxEnemy); break;
    case 4: Begin(host, Id::TreasureChest, "Treasure Chest", &ManualEvents::BeginTreasureChestHorde); break;
    default: return;
    }
    if (TargetManager* targets = TargetManager::Instance) targets->ClearTarget();
}

// Starts the new event with its own enemy bookkeeping and milestone flag, so nothing counted for
// an earlier event can end or credit this one.
void ManualEvents::Enter(Id id) {
    ForgetEnemies();
    active_ = id;
    milestoneCredited_ = false;
}

// The order matters: remember the run, stop whatever holds the field, clear it, raise the event
// screen, and only then let the spawn logic place enemies, which the clearing would otherwise
// sweep away.
void ManualEvents::Begin(Host& host, Id id, std::string_view screenTitle, SpawnLogic spawnLogic) {
    Enter(id);
    // Taken before the boss button is hidden below, so that End restores the button as the player
    // had it.
    preEvent_.Remember(host.EventWaveInWorld(), host.EventBossButtonVisible(), host.EventBattleBoss());

    host.LeaveBossFightForEvent();
    host.StopWaveLoop();
    // An event still underway gives up its routine here, or it would go on spawning into the new
    // event.
    if (underway_) {
        host.StopHostRoutine(routine_);
        routine_ = {};
    }

    host.ClearField();
    host.ProtectCastle(2.0f);
    host.ClearCombat(true);

    host.SetBossTimerActive(true);
    host.ShowEventBossButton(false);
    // An index outside the bar's toggles leaves the current tab selected.
    const int toggleIndex = host.EventTuning().eventToggleIndex;
    if (ButtonHighlightManager* bar = bottomBar_.get())
        if (toggleIndex >= 0 && toggleIndex < static_cast<int>(bar->mainToggles.size()))
            if (engine::Toggle* toggle = bar->mainToggles[toggleIndex].get()) toggle->SetIsOn(true);

    const SpawnerSceneRefs& scene = host.EventSceneRefs();
    if (scene.BossFightScreen) {
        scene.BossFightScreen->SetActive(true);
        if (scene.bossFightScreenTitle) scene.bossFightScreenTitle->SetText(std::string(screenTitle));
    }
    if (EventManager* events = EventManager::Instance) events->SetEventButtonsInteractable(false);

    // The coroutine events only start their routine here and place enemies later; the goblin and
    // the dragon are placed, or abandoned, before this call returns.
    if (spawnLogic) (this->*spawnLogic)(host);
    // The spawn logic may have ended the event already (nothing could be placed).
    if (active_ == id) underway_ = true;
}

void ManualEvents::RegisterEventEnemy(EnemyMovement* enemyMovement, bool markPassive) {
    // A null enemy is never counted, since no death would come to take it off again.
    if (!enemyMovement) return;
    enemyMovement->isEventEnemy = true;
    if (markPassive) enemyMovement->ConfigurePassiveEventPatrol();
    NoteEnemyPlaced();
}

// --- the events' enemies ----------------------------------------------------------------------

void ManualEvents::SpawnGoblinDungeonEnemy(Host& host) {
    const SpawnerSceneRefs& scene = host.EventSceneRefs();
    GameObject* prefab = host.EventTuning().eventBigGoblinEnemyPrefab.get();
    engine::Collider2D* panel = scene.portalSpawnPanel ? scene.portalSpawnPanel.get() : scene.spawnPanel.get();
    const engine::Vector2 at = panel ? host.PortalPlaceIn(panel, prefab, kGoblinDungeonFallback) : kGoblinDungeonFallback;
    GameObject* goblin = prefab ? host.SpawnThroughPortal(prefab, at, nullptr) : nullptr;
    auto* movement = goblin ? goblin->GetComponent<EnemyMovement>() : nullptr;
    // An object without EnemyMovement cannot be tracked to its death, so the event would never
    // finish: it is destroyed and the entry refunded.
    if (!movement) {
        if (goblin) engine::Destroy(goblin);
        Abandon(host, Id::GoblinDungeon);
        return;
    }
    RegisterEventEnemy(movement, true);
    host.RegisterEnemy(goblin, true);
}

void ManualEvents::SpawnEldrynoxEnemy(Host& host) {
    // Every tenth world puts the dragon further out, so world 20 gives 4.69 and world 21 gives
    // 3.7; half of the time the side is mirrored.
    float x = host.EventWorldNumber() % 10 == 0 ? 4.69f : 3.7f;
    if (engine::Random::value() < 0.5f) x = -x;
    GameObject* prefab = host.EventTuning().eventEldrynoxPrefab.get();
    GameObject* dragon = prefab ? host.SpawnThroughPortal(prefab, {x, 2.0f}, host.WorldRoot()) : nullptr;
    auto* movement = dragon ? dragon->GetComponent<EnemyMovement>() : nullptr;
    if (!movement) {
        if (dragon) engine::Destroy(dragon);
        Abandon(host, Id::Eldrynox);
        return;
    }
    RegisterEventEnemy(movement, false);
    host.RegisterEnemy(dragon, true);
}

void ManualEvents::BeginSkullbreakerSequence(Host& host) {
    // Checked before the routine starts, so a missing prefab or panel refunds the entry at once.
    if (!host.EventTuning().eventEliteSkullbreakerPrefab || !host.EventSceneRefs().spawnPanel) {
        Abandon(host, Id::EliteSkullbreaker);
        return;
    }
    // Not the event routine: flows that stop that one leave the elites coming.
    host.StartHostRoutine(SpawnSkullbreakerElitesSequential(host));
}

engine::Routine ManualEvents::SpawnSkullbreakerElitesSequential(Host& host) {
    co_await engine::WaitForSeconds(2.0f);
    // After each wait the event may have ended or been replaced, so the routine checks that it
    // still owns the run before touching anything.
    if (active_ != Id::EliteSkullbreaker) co_return;
    // All elites count as pending before the first arrives. Otherwise killing the first before the
    // second came would leave nobody alive and end the event early.
    enemiesPendingSpawn_ = SkullbreakerEliteCount;
    int placed = 0;
    for (int i = 0; i < SkullbreakerEliteCount; ++i) {
        if (i > 0) {
            co_await engine::WaitForSeconds(2.0f);
            if (active_ != Id::EliteSkullbreaker) co_return;
        }
        GameObject* elite = nullptr;
        engine::Collider2D* spawnPanel = host.EventSceneRefs().spawnPanel.get();
        if (GameObject* prefab = host.EventTuning().eventEliteSkullbreakerPrefab.get(); prefab && spawnPanel) {
            const engine::Vector3 p = host.RandomPointIn(spawnPanel);
            elite = host.SpawnThroughPortal(prefab, {p.x, p.y}, nullptr);
        }
        if (auto* movement = elite ? elite->GetComponent<EnemyMovement>() : nullptr) {
            host.RegisterEnemy(elite, true);
            RegisterEventEnemy(movement, false);
            ++placed;
        } else if (elite) {
            engine::Destroy(elite);
        }
        // Lowered for a failed spawn as well; a count that never reached zero would keep
        // NoteEventEnemyGone from finishing the event.
        enemiesPendingSpawn_ = std::max(0, enemiesPendingSpawn_ - 1);
    }
    // Every elite placed is already gone (or none came): nothing else would end the event.
    if (active_ == Id::EliteSkullbreaker && enemiesAlive_ == 0) {
        // With nothing placed the player gets the entry back; with at least one elite placed the
        // event counts as played and its milestone is credited.
        if (placed == 0) Abandon(host, Id::EliteSkullbreaker);
        else Finalize(host);
    }
}

// Unlike the elites' routine, this one is kept in routine_, so the flows that stop the event
// routine also stop the remaining lootboxes.
void ManualEvents::BeginTreasureChestHorde(Host& host) { routine_ = host.StartHostRoutine(SpawnTreasureChestLootboxHorde(host)); }

engine::Routine ManualEvents::SpawnTreasureChestLootboxHorde(Host& host) {
    co_await engine::WaitForSeconds(0.5f);
    if (active_ != Id::TreasureChest) co_return;
    const SpawnerTuning& tuning = host.EventTuning();
    GameObject* lootbox = tuning.eventSmallEvilLootboxPrefab.get();
    // With no prefab or panel the event is closed and marked completed, without the refund Abandon
    // gives and without milestone credit.
    if (!lootbox || !host.EventSceneRefs().spawnPanel) {
        End(host, Id::TreasureChest);
        MarkCompleted(Id::TreasureChest);
        co_return;
    }
    const int immediate = std::clamp(tuning.treasureChestImmediateLootboxCount, 0, TreasureChestEventLootboxCount);
    const engine::Vector2 d = tuning.treasureChestLootboxSpawnDelayRange, v = tuning.treasureChestLootboxMoveSpeedMultiplierRange;
    // The range may be tuned in either order: (1.5, 0.5) becomes 0.5 to 1.5. Negative delays are
    // raised to 0, and the speed multiplier below never falls under 0.01.
    const float delayLo = std::max(0.0f, std::min(d.x, d.y)), delayHi = std::max(delayLo, std::max(d.x, d.y));
    const float speedLo = std::max(0.01f, std::min(v.x, v.y)), speedHi = std::max(speedLo, std::max(v.x, v.y));
    // Prepared for the full horde up front, ahead of the boxes that come without a wait.
    host.EnsureRuntimePool(lootbox, TreasureChestEventLootboxCount);
    enemiesPendingSpawn_ = TreasureChestEventLootboxCount;
    for (int i = 0; i < TreasureChestEventLootboxCount; ++i) {
        // With an immediate count of 3, boxes 0 to 2 appear in the same frame and each later one
        // waits for its own random delay.
        if (i >= immediate) {
            co_await engine::WaitForSeconds(engine::Random::Range(delayLo, delayHi));
            if (active_ != Id::TreasureChest) co_return;
        }
        // At the cap of live enemies this lootbox is skipped for good.
        GameObject* box = host.SpawnInSpawnArea(host.EventTuning().eventSmallEvilLootboxPrefab.get(),
                                                engine::Random::Range(speedLo, speedHi), true, false);
        if (auto* movement = box ? box->GetComponent<EnemyMovement>() : nullptr) {
            movement->ConfigureAsOneShotEventEnemy();
            movement->SuppressGoldRewardForCurrentSpawn();
            RegisterEventEnemy(movement, false);
        }
        // A skipped lootbox leaves the pending count too, so the horde can end with fewer boxes
        // than planned.
        enemiesPendingSpawn_ = std::max(0, enemiesPendingSpawn_ - 1);
    }
    routine_ = {};
    // Reached when the last boxes were skipped after all others had died: no further death would
    // come to finish the event.
    if (enemiesAlive_ == 0 && active_ == Id::TreasureChest) Finalize(host);
}

// --- the chaos event ----------------------------------------------------------------------------

void ManualEvents::BeginChaosWave(Host& host) {
    host.ShowEventBossButton(false);
    routine_ = host.StartHostRoutine(SpawnChaosWave(host));
}

void ManualEvents::ChaosEnemyCounts(const SpawnerTuning& tuning, int worldNumber, int& normalEnemies, int& bigEnemies) {
    // Worlds below 1 count as world 1. The tens of the world give the big enemies' weight, so
    // worlds 1 to 9 have none.
    const int w = std::max(1, worldNumber);
    const int t = w / 10;
    // World 25 with baseEnemies 5 and eventMultiplier 2: t is 2, n is 30 - 8 + 2 = 24, and m is 1.
    // The total is 24, of which 2 are big and 22 normal.
    const int n = std::max(0, std::max(1, tuning.baseEnemies + w) - 4 * t) + t;
    const float m = std::max(0.0f, tuning.eventMultiplier) * 0.5f;
    // A multiplier of zero or less empties the wave, while any positive one gives at least one
    // enemy.
    const int total = m <= 0 ? 0 : std::max(1, RoundEven(m * static_cast<float>(n)));
    // Held within the total, so the remainder left for normal enemies cannot go negative.
    const int big = n < 1 ? 0 : std::clamp(RoundEven(static_cast<float>(t) / static_cast<float>(n) * static_cast<float>(total)), 0, total);
    bigEnemies = big;
    normalEnemies = std::max(0, total - big);
}

int ManualEvents::ExpectedChaosSoulDropCount(const SpawnerTuning& tuning, int worldNumber) {
    // Uses the same counts as the wave itself, so the estimate follows the tuning. The result is
    // at least 1, even for an empty wave.
    int normal = 0, big = 0;
    ChaosEnemyCounts(tuning, worldNumber, normal, big);
    // The troll's flask charge counts as one more.
    return std::max(1, normal + big + (tuning.eventChaosTrollPrefab ? 1 : 0));
}

bool ManualEvents::SoulScalingActive() const {
    // Holds for the chaos event, and also while something is underway with no active id set.
    return underway_ && (!active_ || *active_ == Id::ChaosEvent);
}

int ManualEvents::ExpectedSoulParticleDropCount(const Host& host) const {
    // Zero tells the caller that no chaos scaling applies, as the count itself is never below 1.
    return SoulScalingActive() ? ExpectedChaosSoulDropCount(host.EventTuning(), host.EventWorldNumber()) : 0;
}

int ManualEvents::EldrynoxDragonEssenceReward(const SpawnerTuning& tuning) {
    // Read from the prefab, so the reward is known without a dragon on the field.
    GameObject* prefab = tuning.eventEldrynoxPrefab.get();
    auto* enemy = prefab ? prefab->GetComponent<EnemyMovement>() : nullptr;
    return enemy ? std::max(0, enemy->dragonEssenceReward) : 0;
}

EnemyMovement* ManualEvents::SpawnChaosEventEnemy(Host& host, GameObject* prefab) {
    engine::Collider2D* spawnPanel = host.EventSceneRefs().spawnPanel.get();
    // A null result only means this one enemy is missing; the schedule moves on without it.
    if (!prefab || !spawnPanel) return nullptr;
    GameObject* object = host.SpawnFromPool(prefab, host.RandomPointIn(spawnPanel), host.WorldRoot());
    auto* enemy = object ? object->GetComponent<EnemyMovement>() : nullptr;
    if (!enemy) return nullptr;
    if (prefab == host.EventTuning().eventChaosTrollPrefab.get()) enemy->SetFullFlaskChargeOnDeathReward(true);
    // Chaos enemies do not go through RegisterEventEnemy. Their end is found by SpawnChaosWave
    // polling HasBlockingEnemies, not by the alive and pending counts.
    host.RegisterEnemy(object, true);
    return enemy;
}

engine::Routine ManualEvents::SpawnChaosWave(Host& host) {
    underway_ = true;
    host.StopWaveLoop();
    StartColorFade(host, true, 1.0f);
    co_await engine::WaitForSeconds(0.69f);
    // An intro still running from an earlier chaos event would fight this one over the same label.
    host.StopHostRoutine(introTextRoutine_);
    introTextRoutine_ = host.StartHostRoutine(ShowIntroText(host));
    co_await engine::WaitForSeconds(0.42f);
    if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->StartBossMusic();

    int n = 0, b = 0;
    ChaosEnemyCounts(host.EventTuning(), host.EventWorldNumber(), n, b);
    const SpawnerTuning& tuning = host.EventTuning();
    // Normal and big enemies each get their own ramp over the full duration, so both kinds begin
    // at 0 and overlap instead of following one another.
    std::vector<std::pair<float, engine::Ref<GameObject>>> schedule;
    schedule.reserve(static_cast<size_t>(n + b + 1));
    for (int i = 0; i < n; ++i) schedule.emplace_back(ChaosRampTime(i, n, tuning.eventDuration), tuning.eventNormalEnemyPrefab);
    for (int i = 0; i < b; ++i) schedule.emplace_back(ChaosRampTime(i, b, tuning.eventDuration), tuning.eventBigEnemyPrefab);
    if (tuning.eventChaosTrollPrefab) schedule.emplace_back(std::max(0.0f, tuning.eventDuration), tuning.eventChaosTrollPrefab);
    // Entries with equal times keep the order they were added: normal, big, then the troll, which
    // therefore comes after the enemies that share its final time.
    std::stable_sort(schedule.begin(), schedule.end(), [](const auto& a, const auto& c) { return a.first < c.first; });

    float elapsed = 0;
    size_t next = 0;
    while (next < schedule.size() && !host.EventGameOver()) {
        // Every entry whose time has passed is spawned in the same frame, so a slow frame delays
        // enemies but loses none.
        elapsed += engine::Time::deltaTime();
        while (next < schedule.size() && schedule[next].first <= elapsed) SpawnChaosEventEnemy(host, schedule[next++].second.get());
        co_await engine::NextFrame{};
    }
    while (!host.EventGameOver() && host.HasBlockingEnemies()) co_await engine::NextFrame{};

    routine_ = {};
    // Defeat only clears the field and the tint here; credit and completion belong to
    // EndAllAtGameOver.
    if (host.EventGameOver()) {
        host.ClearField();
        StartColorFade(host, false, 1.0f);
        underway_ = false;
        co_return;
    }
    if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->StopBossMusic();
    StartColorFade(host, false, 1.0f);
    underway_ = false;
    // Must come before End, which clears active_; without an active event nothing is credited.
    TryCreditMilestone(host);
    End(host, Id::ChaosEvent);
    MarkCompleted(Id::ChaosEvent);
    host.StartWaveLoop();
}

// --- ending ---------------------------------------------------------------------------------------

void ManualEvents::NoteEventEnemyGone(Host& host) {
    if (!Running()) return;
    enemiesAlive_ = std::max(0, enemiesAlive_ - 1);
    // Both counts must be zero. An elite killed while others are still to come leaves none alive,
    // yet the pending ones keep the event open.
    if (enemiesAlive_ != 0 || enemiesPendingSpawn_ != 0) return;
    const SpawnerSceneRefs& scene = host.EventSceneRefs();
    if (scene.BossFightScreen) scene.BossFightScreen->SetActive(false);
    host.SetBossTimerActive(false);
    if (scene.spawnBossButton) scene.spawnBossButton->interactable = true;
    Finalize(host);
}

void ManualEvents::End(Host& host, Id id) {
    host.SetBossTimerActive(false);
    underway_ = false;
    if (EventManager* events = EventManager::Instance) events->SetEventButtonsInteractable(true);
    if (GameObject* screen = host.EventSceneRefs().BossFightScreen.get()) screen->SetActive(false);
    // Without a remembered place the wave and the button are left as they are.
    if (std::optional<PreEventRun::Place> back = preEvent_.Take()) {
        // A boss wave comes back as farming with the button.
        if (back->wave > 4) {
            // Wave 5 comes back as wave 4 with the battle flag off, and the button is shown so the
            // player can start the boss again.
            host.SetEventWave(4, false);
            host.ShowEventBossButton(true);
        } else {
            // Waves up to 4 return as remembered, with a wave of 0 or less raised to 1.
            host.SetEventWave(std::max(1, back->wave), back->battleBoss);
            host.ShowEventBossButton(back->bossButtonVisible);
        }
    }
    // Another event's state is left alone if it has become active in the meantime.
    if (active_ == id) {
        active_.reset();
        ForgetEnemies();
        milestoneCredited_ = false;
    }
    // Last, so the loop starts on the restored wave and not on the event's leftovers.
    host.StartWaveLoop();
}

void ManualEvents::Finalize(Host& host) {
    if (active_) {
        // Copied because End resets active_, while the id is still needed to mark the completion.
        const Id id = *active_;
        TryCreditMilestone(host);
        End(host, id);
        MarkCompleted(id);
        active_.reset();
        ForgetEnemies();
        milestoneCredited_ = false;
    }
    host.StartWaveLoop();
}

void ManualEvents::Abandon(Host& host, Id id) {
    // End clears active_, so a second call stops here and the entry cannot be refunded twice.
    if (active_ != id) return;
    End(host, id);
    if (EventManager* events = EventManager::Instance) {
        events->RefundEntry(PortalOf(id));
        events->MarkEventCompleted(EventManager::GetCompletionId(PortalOf(id)));
    }
}

void ManualEvents::TryCreditMilestone(Host& host) {
    if (milestoneCredited_ || !active_) return;
    // Set before the host is called, so a call that leads back here does not credit again.
    milestoneCredited_ = true;
    host.CreditEventPortalMilestone();
}

// Castle death ends every event: credited when due, all five marked completed.
void ManualEvents::EndAllAtGameOver(Host& host) {
    if (active_) TryCreditMilestone(host);
    // Runs over all portals, not just the active one; active_ is therefore cleared only after the
    // loop, which compares against it.
    for (int i = 0; i < EventManager::PortalCount; ++i) {
        const Id id = static_cast<Id>(i);
        if (active_ == id) {
            host.SetBossTimerActive(false);
            underway_ = false;
            if (GameObject* screen = host.EventSceneRefs().BossFightScreen.get()) screen->SetActive(false);
            // The defeat keeps the world and wave by its own rules, so the place from before the
            // event must not be restored later. For the same reason no wave loop is started here.
            preEvent_.Forget();
        }
        MarkCompleted(id);
    }
    milestoneCredited_ = false;
    active_.reset();
    ForgetEnemies();
}

void ManualEvents::StopForBossFight(Host& host) {
    host.StopHostRoutine(routine_);
    routine_ = {};
    host.ClearField();
    StartColorFade(host, false, 1.0f);
    underway_ = false;
}

void ManualEvents::StopForRevivePanel(Host& host) {
    // Only events driven through routine_ are stopped. The goblin, the dragon and the elites do
    // not keep a routine there, so they carry on through the revive panel.
    if (!underway_ || !routine_.Running()) return;
    StopRoutineAndFadeBack(host, 0.25f);
    active_.reset();
    if (EventManager* events = EventManager::Instance) events->SetEventButtonsInteractable(true);
}

void ManualEvents::StopRoutineAndFadeBack(Host& host, float seconds) {
    host.StopHostRoutine(routine_);
    routine_ = {};
    StartColorFade(host, false, seconds);
    underway_ = false;
}

// --- the scene tint and the intro line ---------------------------------------------------------------

void ManualEvents::StartColorFade(Host& host, bool toEvent, float duration) {
    // With no routine able to run, the tint simply stays as it is.
    if (!host.CanRunRoutines()) return;
    host.StartHostRoutine(Fade(host, toEvent, duration));
}

engine::Routine ManualEvents::Fade(Host& host, bool toEvent, float duration) {
    float t = 0;
    for (;;) {
        if (t >= 1) co_return;
        // Progress is a fraction of the duration: at 0.25 s, frames of 0.1 s give 0.4, 0.8 and
        // 1.2, the last clamped to 1 so the fade ends exactly on its goal. The small floor lets a
        // zero duration finish without dividing by zero.
        t += engine::Time::deltaTime() / std::max(1e-4f, duration);
        tint_.Apply(host.EventTuning().eventColor, std::clamp(t, 0.0f, 1.0f), toEvent);
        co_await engine::NextFrame{};
    }
}

engine::Routine ManualEvents::ShowIntroText(Host& host) {
    engine::Label* label = host.EventSceneRefs().victoryText.get();
    if (!label) co_return;
    // Held as a Ref because the label can be destroyed during the waits; each step tests it before
    // writing.
    engine::Ref<engine::Label> keep(label);
    label->gameObject()->SetActive(true);
    label->SetText(kChaosIntro);
    // Starts fully transparent, so the line does not flash before its fade in.
    label->color = host.EventTuning().eventColor.WithAlpha(0);
    float timer = 0;
    while (timer < 1) {
        timer += engine::Time::deltaTime();
        if (!keep) co_return;
        keep->color = host.EventTuning().eventColor.WithAlpha(std::clamp(timer, 0.0f, 1.0f));
        co_await engine::NextFrame{};
    }
    // One second in, two held, one out: the line is gone about four seconds after it began, while
    // the wave runs on its own routine.
    co_await engine::WaitForSeconds(2.0f);
    timer = 0;
    while (timer < 1) {
        timer += engine::Time::deltaTime();
        if (!keep) co_return;
        keep->color = host.EventTuning().eventColor.WithAlpha(1 - std::clamp(timer, 0.0f, 1.0f));
        co_await engine::NextFrame{};
    }
    if (keep) keep->gameObject()->SetActive(false);
    introTextRoutine_ = {};
}
