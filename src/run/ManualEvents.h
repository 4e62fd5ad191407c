#pragma once
// The manual events from the event portals: each interrupts the wave loop, clears the field
// under the boss-fight screen, places its enemies, and puts the run back on the wave it left
// once they are gone. Keeps which event runs and whether the field is under it, its enemies standing and still to come, whether
// its portal milestone was credited, its routine and the intro line's, the bottom bar it
// switches to, where the run stood (PreEventRun) and the chaos tint (EventTint). The spawner
// is its Host, handed on each call, and runs its routines. Included only by the run's own
// sources (and their tests).
//
//   events.Start(host, eventId);            // from the event portal's entry
//   events.NoteEventEnemyGone(host);        // a counted event enemy left the register
//   events.EndAllAtGameOver(host);          // the castle fell
#include <optional>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector.h"
#include "run/EventTint.h"
#include "run/PreEventRun.h"

namespace engine {
class Collider2D;
class GameObject;
}  // namespace engine
class ButtonHighlightManager;
class EnemyMovement;
struct SpawnerSceneRefs;
struct SpawnerTuning;

class ManualEvents {
public:
    enum class Id { GoblinDungeon = 0, ChaosEvent = 1, EliteSkullbreaker = 2, Eldrynox = 3, TreasureChest = 4 };
    static constexpr int SkullbreakerEliteCount = 3;
    static constexpr int TreasureChestEventLootboxCount = 30;

    class Host {
    public:
        virtual const SpawnerTuning& EventTuning() const = 0;
        virtual const SpawnerSceneRefs& EventSceneRefs() const = 0;
        virtual int EventWorldNumber() const = 0;
        virtual int EventWaveInWorld() const = 0;
        virtual bool EventBattleBoss() const = 0;
        virtual bool EventGameOver() const = 0;
        // Where an ended event puts the run back.
        virtual void SetEventWave(int wave, bool battleBoss) = 0;
        virtual bool EventBossButtonVisible() const = 0;
        virtual void ShowEventBossButton(bool visible) = 0;
        virtual void SetBossTimerActive(bool active) = 0;
        // The boss fight stops (the field back to farming) and its reward line goes.
        virtual void LeaveBossFightForEvent() = 0;
        virtual void StopWaveLoop() = 0;
        virtual void StartWaveLoop() = 0;
        virtual void ClearField() = 0;
        virtual void ClearCombat(bool resetCooldowns) = 0;
        virtual void ProtectCastle(float seconds) = 0;
        virtual void CreditEventPortalMilestone() = 0;
        virtual bool HasBlockingEnemies() = 0;
        // --- placing ---
        virtual engine::Vector3 RandomPointIn(const engine::Collider2D* area) const = 0;
        virtual engine::Vector2 PortalPlaceIn(const engine::Collider2D* area, const engine::GameObject* prefab,
                                              engine::Vector2 fallback) const = 0;
        virtual engine::GameObject* WorldRoot() const = 0;
        virtual engine::GameObject* SpawnThroughPortal(engine::GameObject* prefab, engine::Vector2 position,
                                                       engine::GameObject* parent) = 0;
        virtual engine::GameObject* SpawnFromPool(engine::GameObject* prefab, engine::Vector3 position,
                                                  engine::GameObject* parent) = 0;
        virtual engine::GameObject* SpawnInSpawnArea(engine::GameObject* prefab, float moveSpeedMultiplier,
                                                     bool blocksWaveProgress, bool ignoreNonBossCap) = 0;
        virtual void EnsureRuntimePool(engine::GameObject* prefab, int defaultSize) = 0;
        virtual void RegisterEnemy(engine::GameObject* enemy, bool blocksWaveProgress) = 0;
        virtual bool CanRunRoutines() const = 0;
        virtual engine::RoutineHandle StartHostRoutine(engine::Routine routine) = 0;
        virtual void StopHostRoutine(engine::RoutineHandle& handle) = 0;

    protected:
        ~Host() = default;
    };

    // --- what runs ---
    // The field is under an event: from its enemies' placing to its end (a wave-loop reset
    // ends it too, through SetUnderway).
    bool Underway() const { return underway_; }
    void SetUnderway(bool underway) { underway_ = underway; }
    bool Running() const { return active_.has_value(); }
    std::optional<Id> Active() const { return active_; }
    int EnemiesAlive() const { return enemiesAlive_; }
    int EnemiesPendingSpawn() const { return enemiesPendingSpawn_; }
    // The event's own routine (the chaos wave, the lootbox horde).
    bool RoutineRunning() const { return routine_.Running(); }
    engine::RoutineHandle& Routine() { return routine_; }
    engine::RoutineHandle& IntroTextRoutine() { return introTextRoutine_; }

    // --- the scene's pieces ---
    void SetBottomBar(ButtonHighlightManager* bar);
    EventTint& Tint() { return tint_; }

    // --- starting ---
    // An event portal's entry (0-4); any other number starts nothing.
    void Start(Host& host, int eventId);
    // The event is the one running, with nothing counted and no milestone yet.
    void Enter(Id id);
    // One of the event's enemies is on the field.
    void NoteEnemyPlaced() { ++enemiesAlive_; }

    // --- ending ---
    // A counted event enemy left the register: the last one ends the event.
    void NoteEventEnemyGone(Host& host);
    // The field was cleared: nothing of the event stands or is to come.
    void ForgetEnemies() {
        enemiesAlive_ = 0;
        enemiesPendingSpawn_ = 0;
    }
    // No event runs any more (the milestone flag is kept).
    void Drop() {
        active_.reset();
        ForgetEnemies();
    }
    void ForgetActive() { active_.reset(); }
    void Finalize(Host& host);
    void EndAllAtGameOver(Host& host);
    // The boss button was pressed during an event: its routine and enemies go, the tint fades back.
    void StopForBossFight(Host& host);
    // The revive panel opens over a running event: its routine stops, the tint fades back
    // quickly, and the portals take entries again.
    void StopForRevivePanel(Host& host);
    // Its routine stops and the tint fades back over `seconds`; the event is no longer active.
    void StopRoutineAndFadeBack(Host& host, float seconds);

    // --- rewards the portals show ---
    static void ChaosEnemyCounts(const SpawnerTuning& tuning, int worldNumber, int& normalEnemies, int& bigEnemies);
    static int ExpectedChaosSoulDropCount(const SpawnerTuning& tuning, int worldNumber);
    static int EldrynoxDragonEssenceReward(const SpawnerTuning& tuning);
    // The flask takes the souls' scaling from the chaos event (or an event with no portal).
    bool SoulScalingActive() const;
    int ExpectedSoulParticleDropCount(const Host& host) const;

    // The scene's colours the tint fades from and back to.
    void RememberColours() { tint_.Remember(); }
    void StartColorFade(Host& host, bool toEvent, float duration);

private:
    using SpawnLogic = void (ManualEvents::*)(Host&);
    void Begin(Host& host, Id id, std::string_view screenTitle, SpawnLogic spawnLogic);
    void RegisterEventEnemy(EnemyMovement* enemyMovement, bool markPassive);
    void End(Host& host, Id id);
    void Abandon(Host& host, Id id);
    void TryCreditMilestone(Host& host);

    void SpawnGoblinDungeonEnemy(Host& host);
    void SpawnEldrynoxEnemy(Host& host);
    void BeginSkullbreakerSequence(Host& host);
    void BeginTreasureChestHorde(Host& host);
    void BeginChaosWave(Host& host);
    engine::Routine SpawnSkullbreakerElitesSequential(Host& host);
    engine::Routine SpawnTreasureChestLootboxHorde(Host& host);
    engine::Routine SpawnChaosWave(Host& host);
    EnemyMovement* SpawnChaosEventEnemy(Host& host, engine::GameObject* prefab);
    engine::Routine Fade(Host& host, bool toEvent, float duration);
    engine::Routine ShowIntroText(Host& host);

    std::optional<Id> active_;
    bool underway_ = false;
    int enemiesAlive_ = 0;
    int enemiesPendingSpawn_ = 0;
    bool milestoneCredited_ = false;
    engine::RoutineHandle routine_;
    engine::RoutineHandle introTextRoutine_;
    engine::Ref<ButtonHighlightManager> bottomBar_;
    PreEventRun preEvent_;
    EventTint tint_;
};
