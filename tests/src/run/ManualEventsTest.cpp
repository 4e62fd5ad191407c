/*
 * Plays the spawner's manual events against small templates and checks what each one places, when
 * it ends and what it leaves behind. A test sets up a wave with FarmAtWave or opens portals with
 * Portals, starts an event, steps simulated time and kills what stands. The spawner holds the
 * state that the tests share: the event in progress, the boss clock, the wave and the boss flag.
 * Tests that go through EventManager also follow the entry that an event costs.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/ui/TooltipSystem.h"
#include "rewards/EventManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "combat/enemy/EnemyMovement.h"
#include "run/ManualEvents.h"
#include "src/run/RunTestField.h"
#include "src/combat/enemy/EnemyProbe.h"
#include "src/run/SpawnerProbe.h"

namespace {

using engine::GameObject;
using Id = EventManager::EventPortalId;

class RunEvents : public runtest::RunField {
protected:
    void SetUp() override {
        RunField::SetUp();
        // The spawner is made first and activated last, so the event templates are in its tuning
        // before it starts to work.
        MakeSpawner(false);
        AddBossButton();
        spawnerprobe::TuningOf(spawner).eventBigGoblinEnemyPrefab = EventTemplate("BigGoblin");
        spawnerprobe::TuningOf(spawner).eventEliteSkullbreakerPrefab = EventTemplate("Skullbreaker");
        spawnerprobe::TuningOf(spawner).eventEldrynoxPrefab = EventTemplate("Eldrynox");
        spawnerprobe::TuningOf(spawner).eventSmallEvilLootboxPrefab = EventTemplate("Lootbox");
        spawnerprobe::TuningOf(spawner).eventNormalEnemyPrefab = EventTemplate("EventWalker");
        spawnerprobe::TuningOf(spawner).eventBigEnemyPrefab = EventTemplate("EventBrute");
        spawnerprobe::TuningOf(spawner).eventChaosTrollPrefab = EventTemplate("Troll");
        Activate();
        spawner->StartGame();
        Run(0.2f, false);
    }

    static GameObject* EventTemplate(const std::string& name) {
        GameObject* t = MakeTemplate(name);
        // The flag is set on the template, before a copy is made from it.
        t->GetComponent<EnemyMovement>()->isEventEnemy = true;
        return t;
    }

    // A manager whose five portals are open with their full entries (no network clock here).
    EventManager* Portals() {
        auto* manager = GameObject::Create("EventManager")->AddComponent<EventManager>();
        EventManager::LockableEventUI records[EventManager::PortalCount];
        for (auto& r : records) r.button = GameObject::Create("Portal")->AddComponent<engine::Button>();
        manager->BindScene(records);
        // Each portal gets one entry, written straight into the manager's counter, so a test can
        // tell an entry that was given back from one that stayed spent.
        for (int i = 0; i < EventManager::PortalCount; ++i) *ChargesOf(manager, static_cast<Id>(i)) = 1;
        return manager;
    }
    static int* ChargesOf(EventManager* m, Id id) {
        switch (id) {
        case Id::GoblinDungeon: return &m->chargesLeft;
        case Id::ChaosEvent: return &m->chaosChargesLeft;
        case Id::EliteSkullbreaker: return &m->skullChargesLeft;
        case Id::Eldrynox: return &m->eldChargesLeft;
        // The chest leaves the switch and takes the final return, which gives the function a
        // result on every path. Without a default case, a compiler can warn when a new id has no
        // branch.
        case Id::TreasureChest: break;
        }
        return &m->treasureChestChargesLeft;
    }

    void FarmAtWave(int wave, bool battleBoss, bool button) {
        // The waves stop before the field is cleared, so the running wave can't refill it. The
        // position, boss flag and button are then set as the state that an event has to return to.
        spawner->waves.Stop(*spawner);
        spawner->ClearAllEnemies();
        spawner->runPosition.SetWave(wave);
        spawner->flow.SetBattleBoss(battleBoss);
        spawner->SetBossButtonVisible(button);
    }

    // Kills what stands, then lets the deaths land.
    void KillAll() {
        Run(0.1f, false);  // a new enemy's health is set a frame after it comes
        KillTargetable();
        Run(0.5f, false);
    }
};

TEST_F(RunEvents, ChaosCountsFollowTheWorld) {
    const struct {
        int world, normal, big;
    } cases[] = {{1, 2, 0}, {2, 2, 0}, {11, 5, 1}, {25, 10, 1}, {100, 31, 5}};
    for (const auto& c : cases) {
        spawner->runPosition.SetWorld(c.world);
        int normal = -1, big = -1;
        ManualEvents::ChaosEnemyCounts(spawner->Tuning(), spawner->WorldNumber(), normal, big);
        EXPECT_EQ(normal, c.normal) << "world " << c.world;
        EXPECT_EQ(big, c.big) << "world " << c.world;
    }
    spawner->runPosition.SetWorld(1);
    EXPECT_EQ(spawner->GetExpectedChaosEventSoulDropCount(), 3);  // two walkers and the troll
    // A multiplier of 0 takes away walkers and brutes alike. The troll doesn't depend on it, so
    // the expected number of souls falls from 3 to 1 and not to 0.
    spawnerprobe::TuningOf(spawner).eventMultiplier = 0;
    int normal = -1, big = -1;
    ManualEvents::ChaosEnemyCounts(spawner->Tuning(), spawner->WorldNumber(), normal, big);
    EXPECT_EQ(normal + big, 0);
    EXPECT_EQ(spawner->GetExpectedChaosEventSoulDropCount(), 1);
}

TEST_F(RunEvents, ChaosWithoutMultiplierPlacesOnlyTheTrollAndReturns) {
    FarmAtWave(3, true, false);
    spawnerprobe::TuningOf(spawner).eventMultiplier = 0;
    spawnerprobe::TuningOf(spawner).eventDuration = 0;
    spawner->StartManualEvent(static_cast<int>(Id::ChaosEvent));
    EXPECT_TRUE(spawner->bossClock.Active());
    Run(1.3f, false);
    ASSERT_EQ(Live().size(), 1u);
    // A reverse search from position 0 can match only at the start, so this is a prefix test: a
    // placed copy may carry more after its template's name.
    EXPECT_EQ(enemyprobe::Face(Live()[0])->gameObject()->name().rfind("Troll", 0), 0u);
    EXPECT_TRUE(spawner->IsEventActive());
    EXPECT_EQ(spawner->GetExpectedSoulEventParticleDropCount(), 1);
    KillAll();
    EXPECT_FALSE(spawner->IsManualEventRunning());
    EXPECT_FALSE(spawner->IsEventActive());
    // The wave and the boss flag are those that FarmAtWave set before the event, not values that
    // the event left.
    EXPECT_EQ(spawner->WaveInWorld(), 3);
    EXPECT_TRUE(spawner->flow.BattleBoss());
}

TEST_F(RunEvents, TheChaosIntroLineShowsInTheEventColour) {
    spawnerprobe::SceneRefsOf(spawner).victoryText = GameObject::Create("Victory")->AddComponent<engine::Label>();
    spawner->StartManualEvent(static_cast<int>(Id::ChaosEvent));
    // At 1.5 s the line has to be on screen still. The alpha check catches a label that is active
    // and has the right text but has faded out.
    Run(1.5f, false);
    EXPECT_EQ(spawner->SceneRefs().victoryText->text(), "<size=42%>A legion of foes, a feast of souls!</size>");
    EXPECT_TRUE(spawner->SceneRefs().victoryText->gameObject()->activeSelf());
    EXPECT_GT(spawner->SceneRefs().victoryText->color.a, 0.1f);
    EXPECT_NEAR(spawner->SceneRefs().victoryText->color.r, spawner->Tuning().eventColor.r, 1e-4);
}

TEST_F(RunEvents, AnEventReturnsToTheWaveItInterrupted) {
    // From farming wave 4 with the button shown: back there with the button.
    FarmAtWave(4, false, true);
    spawner->StartManualEvent(static_cast<int>(Id::GoblinDungeon));
    EXPECT_TRUE(spawner->IsManualEventRunning());
    EXPECT_FALSE(spawner->IsBossButtonVisible());
    // No frame runs between the start and this count, so StartManualEvent has to place the enemy
    // itself. The skullbreakers of the next test come only after a delay.
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_TRUE(enemyprobe::Face(Live()[0])->isPassiveEventEnemy);
    KillAll();
    EXPECT_FALSE(spawner->IsManualEventRunning());
    EXPECT_FALSE(spawner->bossClock.Active());
    EXPECT_EQ(spawner->WaveInWorld(), 4);
    EXPECT_TRUE(spawner->IsBossButtonVisible());

    // From wave 2 with the boss flag on: back to wave 2 with the flag, no button.
    FarmAtWave(2, true, false);
    spawner->StartManualEvent(static_cast<int>(Id::Eldrynox));
    ASSERT_EQ(Live().size(), 1u);
    KillAll();
    EXPECT_EQ(spawner->WaveInWorld(), 2);
    EXPECT_TRUE(spawner->flow.BattleBoss());
    EXPECT_FALSE(spawner->IsBossButtonVisible());

    // From the boss wave: back to farming wave 4 with the button, the fight not resumed.
    FarmAtWave(5, true, false);
    spawner->StartManualEvent(static_cast<int>(Id::Eldrynox));
    ASSERT_EQ(Live().size(), 1u);
    KillAll();
    EXPECT_EQ(spawner->WaveInWorld(), 4);
    EXPECT_FALSE(spawner->flow.BattleBoss());
    EXPECT_TRUE(spawner->IsBossButtonVisible());
}

TEST_F(RunEvents, AnEarlySkullbreakerKillDoesNotEndTheEvent) {
    spawner->StartManualEvent(static_cast<int>(Id::EliteSkullbreaker));
    // The counts are taken at 2.1 s, then, after the 0.6 s that KillAll uses, at 4.7 s and 6.7 s.
    // One, one and two standing fit arrivals about two seconds apart. An empty field in between
    // must not count as the end while arrivals are outstanding.
    Run(2.1f, false);
    ASSERT_EQ(Live().size(), 1u);
    KillAll();
    EXPECT_TRUE(spawner->IsManualEventRunning());  // two more to come
    Run(2.0f, false);
    EXPECT_EQ(Live().size(), 1u);
    Run(2.0f, false);
    EXPECT_EQ(Live().size(), 2u);
    KillAll();
    EXPECT_FALSE(spawner->IsManualEventRunning());
}

TEST_F(RunEvents, TheLootboxHordeStopsAtTheFieldsCap) {
    spawner->StartManualEvent(static_cast<int>(Id::TreasureChest));
    Run(8.0f, false);
    EXPECT_EQ(static_cast<int>(Live().size()), spawner->Tuning().maxConcurrentNonBossEnemies);
    // Nothing may still be waiting once the cap is reached. Otherwise the kills below would make
    // room for more boxes and the event could not end with them.
    EXPECT_EQ(spawner->events.EnemiesPendingSpawn(), 0);
    for (EnemyBody* box : Live()) EXPECT_EQ(enemyprobe::Face(box)->currentHealth, engine::BigDouble(1));
    EXPECT_TRUE(spawner->IsManualEventRunning());
    KillAll();
    EXPECT_FALSE(spawner->IsManualEventRunning());
}

TEST_F(RunEvents, AnEventWithoutItsEnemyEndsAndGivesTheEntryBack) {
    EventManager* portals = Portals();
    const struct {
        Id id;
        // The case points at the tuning's own field, so the loop can empty it just before the
        // event looks for its enemy.
        engine::Ref<GameObject>* prefab;
        float wait;
    } cases[] = {{Id::GoblinDungeon, &spawnerprobe::TuningOf(spawner).eventBigGoblinEnemyPrefab, 0.1f},
                 {Id::EliteSkullbreaker, &spawnerprobe::TuningOf(spawner).eventEliteSkullbreakerPrefab, 0.1f},
                 {Id::Eldrynox, &spawnerprobe::TuningOf(spawner).eventEldrynoxPrefab, 0.1f}};
    for (const auto& c : cases) {
        *c.prefab = nullptr;
        FarmAtWave(3, true, false);
        // The start goes through the portals and not straight to the spawner, because only that
        // way is an entry at stake. The count has to read 1 again once the event has ended for
        // lack of an enemy.
        portals->StartConfirmedEvent(c.id);
        Run(c.wait, false);
        EXPECT_FALSE(spawner->IsManualEventRunning()) << static_cast<int>(c.id);
        EXPECT_FALSE(spawner->bossClock.Active()) << static_cast<int>(c.id);
        EXPECT_FALSE(portals->IsEventActive(c.id)) << static_cast<int>(c.id);
        EXPECT_EQ(portals->GetChargesLeft(c.id), 1) << static_cast<int>(c.id);
        EXPECT_EQ(spawner->WaveInWorld(), 3);
    }
}

TEST_F(RunEvents, ThePortalsRefuseDuringAnEventAndInTheEternalRun) {
    auto* tooltipObject = GameObject::Create("Tooltip");
    auto* tooltip = tooltipObject->AddComponent<TooltipSystem>();
    // The tooltip gets its box and label before any portal is tried, since a refusal is recognised
    // here by the text it writes there.
    tooltip->background = GameObject::Create("Box", &tooltipObject->transform())->AddComponent<engine::Image>();
    tooltip->tooltipText = GameObject::Create("Text", &tooltipObject->transform())->AddComponent<engine::Label>();
    EventManager* portals = Portals();

    portals->TryConfirmStartEvent(Id::ChaosEvent);
    EXPECT_TRUE(spawner->IsManualEventRunning());
    portals->MarkEventCompleted("ChaosEvent");  // its button usable again, the event still running
    portals->TryConfirmStartEvent(Id::TreasureChest);
    EXPECT_EQ(tooltip->tooltipText->text(), "Finish the Boss first!");
    EXPECT_EQ(portals->GetChargesLeft(Id::TreasureChest), 1);

    spawner->eternalBoost.SetActive(true);
    portals->TryConfirmStartEvent(Id::TreasureChest);
    // The chaos event is still running at this point, so both reasons to refuse hold. The text
    // shows that the eternal run's reason is given first.
    EXPECT_EQ(tooltip->tooltipText->text(), "Not available \n in Eternal Wave");
}

TEST_F(RunEvents, CastleDeathEndsTheEventAndMarksItCompleted) {
    EventManager* portals = Portals();
    portals->StartConfirmedEvent(Id::GoblinDungeon);
    EXPECT_TRUE(portals->IsEventActive(Id::GoblinDungeon));
    // The checks follow with no frame in between, so GameOver itself has to end the event, tell
    // the portals and bring the count of event enemies to zero.
    spawner->GameOver();
    EXPECT_FALSE(spawner->IsManualEventRunning());
    EXPECT_FALSE(spawner->IsEventActive());
    EXPECT_FALSE(portals->IsEventActive(Id::GoblinDungeon));
    EXPECT_EQ(spawner->events.EnemiesAlive(), 0);
}

}  // namespace
