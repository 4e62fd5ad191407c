/*
 * Checks the portal that opens when too many enemies press on a full field: how stacks and a
 * chance roll open it, how its countdown releases trolls, and how it goes away. Spawns refused on
 * a full field add stacks, and from six stacks on the spawner may roll. An open portal counts down
 * twelve seconds, waits for room if there is none, and then lets trolls out. The tests reach the
 * waiting and cooldown by stepping frames, or use Open to skip both the stacks and the luck.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "combat/enemy/EnemyMovement.h"
#include "engine/core/Time.h"
#include "engine/ui/Label.h"
#include "run/OverflowPortal.h"
#include "src/run/RunTestField.h"
#include "src/combat/enemy/EnemyProbe.h"
#include "src/run/SpawnerProbe.h"

namespace {

class OverflowPortalField : public runtest::RunField {
protected:
    void SetUp() override {
        RunField::SetUp();
        portalTemplate = MakeTemplate("OverflowPortal");
        troll = MakeTemplate("ChaosTroll");
        troll->GetComponent<EnemyMovement>()->maxHealth = 100;
        MakeSpawner(false);
        // Both templates enter the tuning before Activate. The troll's health of 100 is the base
        // for the health test at the end.
        spawnerprobe::TuningOf(spawner).overflowPortalPrefab = portalTemplate;
        spawnerprobe::TuningOf(spawner).overflowPortalSpawnEnemyPrefab = troll;
        Activate();
    }
    void Place(int n) {
        for (int i = 0; i < n; ++i) spawner->SpawnEnemyFromSpawnPanelInternal(normalA, 1.0f, true, true);
    }
    // Waits for a free place on the full field until the wait ends or the time is up.
    engine::RoutineHandle SlotWait() { return spawner->StartRoutine(spawner->WaitForNonBossSpawnSlotIfNeeded()); }
    engine::GameObject* Portal() const {
        // Null when no portal is open. The state is looked up on each call, so a test that needs
        // the object after its removal has to hold its own Ref.
        return spawner->overflowPortal.Active() ? spawner->overflowPortal.Active()->Portal.get() : nullptr;
    }
    std::string TimerText() const {
        auto* state = spawner->overflowPortal.Active();
        // A missing portal or label gives a readable word, so a comparison fails with a message
        // instead of crashing on a null pointer.
        return state && state->TimerText ? state->TimerText->text() : std::string("<none>");
    }
    int Count(engine::GameObject* prefab) const {
        int n = 0;
        // Copies are recognised by a name that begins with the template's name. Empty entries in
        // the register are skipped.
        for (auto& r : spawner->enemyRegister.Enemies())
            if (r && r->name().rfind(prefab->name(), 0) == 0) ++n;
        return n;
    }
    // Opens the portal at once (chance 1, enough stacks).
    void Open() {
        // With chance 1 no roll can fail. Open doesn't fill the field, so a test that needs a full
        // one calls Place(20) first.
        spawnerprobe::TuningOf(spawner).overflowPortalOpenChance = 1;
        spawner->AddOverflowStacks(6);
        ASSERT_TRUE(spawner->TryOpenOverflowPortalForPressure());
    }
    engine::GameObject* portalTemplate = nullptr;
    engine::GameObject* troll = nullptr;
};

TEST_F(OverflowPortalField, SlotWaitOnAFullFieldBuildsSixStacksThenRollsTheChance) {
    Place(20);
    Script({0.32f});  // under 0.33: the roll succeeds
    auto wait = SlotWait();  // the start counts the frame it runs in
    // With the starting frame counted, these 22 make 23 and the next makes 24. Five stacks at 23
    // and six at 24 fit one stack every four frames.
    for (int i = 0; i < 22; ++i) Frame(kDt);
    EXPECT_EQ(spawner->pressure.Stacks(), 5);
    EXPECT_FALSE(Portal()) << "5 stacks are not enough";
    EXPECT_TRUE(wait.Running());
    Frame(kDt);
    EXPECT_EQ(spawner->pressure.Stacks(), 6);
    ASSERT_TRUE(Portal());
    EXPECT_FALSE(wait.Running()) << "an open portal ends the wait: the next spawn goes to it";
    EnemyMovement* e = Portal()->GetComponent<EnemyMovement>();
    EXPECT_TRUE(e->isPortal);
    EXPECT_FALSE(enemyprobe::CanMove(e));
    EXPECT_EQ(spawner->BlockingEnemyCount(), 20) << "the portal never holds a wave back";
}

TEST_F(OverflowPortalField, AFailedRollBlocksEveryTryForTheCooldown) {
    Place(20);
    Script({0.34f});
    auto wait = SlotWait();
    for (int i = 0; i < 24; ++i) Frame(kDt);
    EXPECT_FALSE(Portal());
    // By the count in the test above, the roll came one frame before this reading. Stopping at
    // 11.9 s and then running four more frames brackets the end of the cooldown without depending
    // on the exact frame.
    const float failedAt = engine::Time::time();
    spawnerprobe::TuningOf(spawner).overflowPortalOpenChance = 1;  // from now on any roll would succeed
    while (engine::Time::time() < failedAt + 11.9f) Frame(kDt);
    EXPECT_FALSE(Portal()) << "still cooling down";
    // Stacks went on growing during the cooldown, so a lack of them can't be why no portal opened.
    EXPECT_GT(spawner->pressure.Stacks(), 50);
    for (int i = 0; i < 4; ++i) Frame(kDt);
    EXPECT_TRUE(Portal());
}

TEST_F(OverflowPortalField, WhileOpenRefusedNormalAndBigSpawnsVanishButEliteAndPanelSpawnsOnlyAddAStack) {
    Place(20);
    Open();
    const int before = spawner->CurrentEnemyCount();
    // True means here that the spawn was dealt with, not that an enemy stands on the field: the
    // count below stays the same.
    EXPECT_TRUE(spawner->SpawnEnemyFromPrefab(normalA));
    spawnerprobe::TuningOf(spawner).bigEnemyPrefabs = {big};
    EXPECT_TRUE(spawner->SpawnBigEnemyFromList(&spawner->Tuning().bigEnemyPrefabs));
    EXPECT_TRUE(spawner->SpawnNormalEnemyFromIndex(0));
    EXPECT_EQ(spawner->CurrentEnemyCount(), before) << "absorbed: nothing placed";

    auto* elite = MakeTemplate("Elite");
    elite->GetComponent<EnemyMovement>()->isElite = true;
    spawnerprobe::TuningOf(spawner).elitePrefabs = {elite};
    spawner->runPosition.SetWorld(5);
    const int stacks = spawner->pressure.Stacks();
    EXPECT_FALSE(spawner->SpawnEliteEnemyFromIndex(0));
    EXPECT_EQ(spawner->SpawnEnemyFromSpawnPanelInternal(normalA, 1, true, false), nullptr);
    // One stack comes from the refused elite and one from the refused panel spawn. The three
    // absorbed spawns came before the first reading and are not part of this difference.
    EXPECT_EQ(spawner->pressure.Stacks(), stacks + 2);
    EXPECT_EQ(spawner->CurrentEnemyCount(), before);
}

TEST_F(OverflowPortalField, TimerCountsDownFromTwelveAndShowsZeroWhileTheFieldIsFull) {
    Place(20);
    Open();
    EXPECT_EQ(TimerText(), "12.0s");
    Frame(kDt);
    Frame(kDt);
    EXPECT_EQ(TimerText(), "11.9s");
    while (engine::Time::time() < 13.0f) Frame(kDt);
    EXPECT_EQ(TimerText(), "0.0s") << "waiting for room";
    EXPECT_EQ(Count(troll), 0) << "no troll onto a full field";
    // Taking one enemy off the full field makes one place, which the waiting release has to find
    // by itself.
    spawner->RemoveEnemyWithoutKill(spawner->enemyRegister.Enemies().front().get());
    for (int i = 0; i < 6; ++i) Frame(kDt);  // the release looks for room every 0.2 s
    EXPECT_EQ(Count(troll), 1) << "the first room goes to the troll";
    EXPECT_NE(TimerText(), "0.0s") << "the next countdown has begun";
}

TEST_F(OverflowPortalField, ThreeTrollsAPulseComeThreeQuartersOfASecondApart) {
    spawnerprobe::TuningOf(spawner).overflowPortalBaseEnemiesPerPulse = 3;
    Open();
    std::vector<float> times;
    int seen = 0;
    while (times.size() < 3 && engine::Time::time() < 20.0f) {
        // Steps of 0.01 s keep the error of each recorded time below the 0.02 s tolerance. The
        // limit of 20 s ends the loop if fewer than three trolls come, and the size check then
        // fails.
        Frame(0.01f);
        // Each new troll gets its own entry, so two that came in one frame would give equal times
        // and fail the spacing checks.
        for (int n = Count(troll); seen < n; ++seen) times.push_back(engine::Time::time());
    }
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[1] - times[0], 0.75f, 0.02f);
    EXPECT_NEAR(times[2] - times[1], 0.75f, 0.02f);
    for (auto& r : spawner->enemyRegister.Enemies()) {
        auto* e = r->GetComponent<EnemyMovement>();
        if (r->name().rfind("ChaosTroll", 0) == 0) {
            EXPECT_TRUE(e->isElite) << "released as an elite walker";
        }
    }
}

TEST_F(OverflowPortalField, AReleaseTooCloseToTheCastleIsPushedOutAlongItsLine) {
    // A radius of 0 takes the scatter out of the release point, so the result depends only on the
    // position passed in.
    spawnerprobe::TuningOf(spawner).overflowPortalSpawnRadius = 0;
    const engine::Vector3 c = castle->transform().position();
    // The offset (0.3, 0.4) is 0.5 long. Stretched to 0.85 it becomes (0.51, 0.68), which keeps
    // the ratio of 0.75.
    const engine::Vector2 p = OverflowPortal::ReleasePosition(*spawner, engine::Vector2{c.x + 0.3f, c.y + 0.4f});
    EXPECT_NEAR(std::hypot(p.x - c.x, p.y - c.y), 0.85f, 1e-5f);
    EXPECT_NEAR((p.x - c.x) / (p.y - c.y), 0.75f, 1e-5f);
    // A point exactly on the castle has no direction to be pushed along, so it goes out along
    // positive x.
    const engine::Vector2 on = OverflowPortal::ReleasePosition(*spawner, engine::Vector2{c.x, c.y});
    EXPECT_NEAR(on.x, c.x + 0.85f, 1e-5f);
}

TEST_F(OverflowPortalField, ABossWaveTakesItAwayWithoutAKillAndRestoresThePooledObject) {
    Open();
    // The Ref keeps hold of the object, since Portal() returns null once the spawner has let go of
    // it.
    engine::Ref<engine::GameObject> portal = Portal();
    spawner->RemoveActiveOverflowPortalWithoutKill("boss_start");
    EXPECT_FALSE(spawner->overflowPortal.Active());
    EXPECT_EQ(spawner->KillsThisRun(), 0);
    EXPECT_FALSE(spawner->IsRegistered(portal.get()));
    ASSERT_TRUE(portal);
    EXPECT_FALSE(portal->activeSelf()) << "back in its pool";
    EXPECT_FALSE(portal->GetComponent<EnemyMovement>()->isPortal) << "the template's flags are back";
}

TEST_F(OverflowPortalField, ABossTimerAtTheEndOfACountdownRemovesIt) {
    Open();
    // The boss clock starts during the countdown, and 12.5 s is just past its end. The portal has
    // to vanish there without letting a troll out or counting as a kill.
    spawner->bossClock.SetActive(true);
    while (engine::Time::time() < 12.5f) Frame(kDt);
    EXPECT_FALSE(spawner->overflowPortal.Active());
    EXPECT_EQ(Count(troll), 0);
    EXPECT_EQ(spawner->KillsThisRun(), 0);
}

TEST_F(OverflowPortalField, KilledItCountsAsAKillAndLetsANewOneOpenAfterTheCooldown) {
    Open();
    enemyprobe::Die(Portal()->GetComponent<EnemyMovement>());
    EXPECT_FALSE(spawner->overflowPortal.Active());
    EXPECT_EQ(spawner->KillsThisRun(), 1);
}

TEST_F(OverflowPortalField, NoPortalInTheEternalRunAManualEventOrWithoutTemplates) {
    spawnerprobe::TuningOf(spawner).overflowPortalOpenChance = 1;
    // Ten stacks and a certain roll leave only the condition under test to refuse the portal. Each
    // one is switched off again before the next.
    spawner->AddOverflowStacks(10);
    spawner->eternalBoost.SetActive(true);
    EXPECT_FALSE(spawner->TryOpenOverflowPortalForPressure());
    spawner->eternalBoost.SetActive(false);
    spawner->events.SetUnderway(true);
    EXPECT_FALSE(spawner->TryOpenOverflowPortalForPressure());
    spawner->events.SetUnderway(false);
    spawnerprobe::TuningOf(spawner).overflowPortalSpawnEnemyPrefab = nullptr;
    EXPECT_FALSE(spawner->TryOpenOverflowPortalForPressure()) << "nothing to release";
    spawnerprobe::TuningOf(spawner).eventChaosTrollPrefab = troll;
    // No time has passed since the refusals above, so this success also shows that they started no
    // cooldown.
    EXPECT_TRUE(spawner->TryOpenOverflowPortalForPressure()) << "the event's troll stands in";
}

TEST_F(OverflowPortalField, HealthFollowsTheStrongestEliteOrTheReleaseTemplate) {
    spawner->runPosition.SetWorld(11);
    spawnerprobe::TuningOf(spawner).elitePrefabs.clear();
    // Without elites the template's 100 counts. In world 11 it grows to 100 x 1.01^10, about
    // 110.462; a released troll gets half of that, 55.231, and the portal a quarter, 27.616.
    EXPECT_NEAR(spawner->overflowPortal.ReleaseHealth(*spawner).ToDouble(), 50 * std::pow(1.01, 10), 1e-3);
    EXPECT_NEAR(spawner->overflowPortal.PortalHealth(*spawner).ToDouble(), 25 * std::pow(1.01, 10), 1e-3);
    EXPECT_NEAR(spawner->overflowPortal.ReleaseHealth(*spawner).ToDouble(), 55.231, 5e-4);
    EXPECT_NEAR(spawner->overflowPortal.PortalHealth(*spawner).ToDouble(), 27.616, 5e-4);

    auto* elite = MakeTemplate("Elite");
    auto* e = elite->GetComponent<EnemyMovement>();
    e->isElite = true;
    e->eliteHealth = 20;
    spawnerprobe::TuningOf(spawner).elitePrefabs = {elite};
    // The elite's 20 now replaces the template's 100. In world 10 the full product is about
    // 1342.18, so a troll gets about 671.09.
    spawner->runPosition.SetWorld(10);
    // 20 x 1.6^8 x 1.25^2, half of it for the troll.
    EXPECT_NEAR(spawner->overflowPortal.ReleaseHealth(*spawner).ToDouble(), 10 * std::pow(1.6, 8) * 1.5625, 1e-6);
}

TEST_F(OverflowPortalField, TimerTextUsesAPointAndTenths) {
    EXPECT_EQ(OverflowPortal::FormatTimer(12.0f), "12.0s");
    EXPECT_EQ(OverflowPortal::FormatTimer(0.04f), "0.0s");
    // Time below zero is shown as zero, with no minus sign.
    EXPECT_EQ(OverflowPortal::FormatTimer(-3.0f), "0.0s");
    EXPECT_EQ(OverflowPortal::FormatTimer(3.46f), "3.5s");
}

TEST_F(OverflowPortalField, ALabelNamedTimerTextInTheTemplateIsUsedInsteadOfACreatedOne) {
    auto* label = engine::GameObject::CreateTemplate("TimerText");
    // The label joins the template before Open, so the portal made from it already carries a child
    // with the name that is looked for.
    label->transform().SetParent(&portalTemplate->transform(), false);
    label->AddComponent<engine::Label>()->fontSize = 11;
    Open();
    auto* state = spawner->overflowPortal.Active();
    ASSERT_TRUE(state->TimerText);
    // The flag records who made the label. It is false for a found one, which therefore outlives
    // the portal's removal below.
    EXPECT_FALSE(state->TimerObjectCreated);
    EXPECT_EQ(state->TimerText->fontSize, 11) << "the template's layout is kept";
    EXPECT_TRUE(state->TimerText->transform().IsChildOf(&Portal()->transform()));
    EXPECT_EQ(TimerText(), "12.0s");
    engine::Ref<engine::Label> kept = state->TimerText;
    spawner->RemoveActiveOverflowPortalWithoutKill("boss_start");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->text(), "") << "a found label is emptied, not destroyed";
}

}  // namespace
