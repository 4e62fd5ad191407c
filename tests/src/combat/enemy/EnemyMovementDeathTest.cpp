/*
 * Checks what an enemy's death pays and shows, and how its body gets back to the pool. A death
 * comes through lethal damage, where the source name can choose the death effect, or through a
 * direct call to Die. Payouts depend on the enemy's flags, its world and the active save slot, and
 * rewards can be suppressed for a single spawn. Bodies, death effects and soul particles are
 * pooled, so many checks count the copies in use. Some results arrive later, and the tests run
 * frames at 60 a second to reach them.
 */
#include <gtest/gtest.h>

#include "app/audio/DualVolumeControl.h"
#include "app/save/SaveSlotManager.h"
#include "economy/CurrencyQuests.h"
#include "economy/EssenceDropAggregator.h"
#include "economy/EssenceText.h"
#include "rewards/LootBoxManager.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "combat/enemy/EnemyBody.h"
#include "src/combat/CombatTestField.h"
#include "run/EnemySpawner.h"
#include "src/run/SpawnerProbe.h"

using engine::BigDouble;

namespace {

class EnemyDeath : public vtest::CombatField {
protected:
    // The flags are set on the template before the spawn, so the enemy already starts with them.
    // What belongs to a single spawn, such as suppressed rewards, is set on the returned enemy
    // instead.
    EnemyBody* Kind(const char* tag, const std::function<void(EnemyBody&)>& flags, int world = 1) {
        auto* t = MakeEnemyTemplate(tag);
        flags(*t->GetComponent<EnemyBody>());
        EnemyBody* e = SpawnAt(t, world);
        Frame();
        return e;
    }
    // Copies handed out and not yet returned. The figure rises when an effect is taken and falls
    // when its time is up, which lets tests measure lifetimes.
    int InUse(const char* tag) const { return poolManager->CountOf(tag) - poolManager->FreeCountOf(tag); }
    // Keeps only visible labels that begin with a plus sign, so finished texts and other labels
    // don't count.
    static std::vector<engine::Label*> GainTexts() {
        std::vector<engine::Label*> found;
        for (auto* label : engine::FindObjectsOfType<engine::Label>())
            if (label->gameObject()->activeInHierarchy() && label->text().rfind('+', 0) == 0) found.push_back(label);
        return found;
    }
};

TEST_F(EnemyDeath, KillPaysOnceRaisesTheEventOnceAndReturnsToThePool) {
    EnemyBody* e = ReadyWalker();
    int heard = 0;
    auto sub = e->OnEnemyDeath.Subscribe([&](engine::GameObject*) { ++heard; });
    EXPECT_EQ(spawnerprobe::CurrentEnemyCount(spawner), 1);
    gold->currentGold = 0;
    const int questsBefore = currency->killEnemiesQuest->currentKills;

    // A world 1 walker has 5 health, so this one hit kills it.
    e->TakeDamage(5, "Arrow");
    e->Die();  // a second death path changes nothing
    EXPECT_EQ(heard, 1);
    EXPECT_NEAR(gold->currentGold.ToDouble(), 2, 1e-9);  // world 1: 2 x 1.618^0
    EXPECT_EQ(currency->killEnemiesQuest->currentKills, questsBefore + 1);
    EXPECT_EQ(spawnerprobe::CurrentEnemyCount(spawner), 0);
    EXPECT_EQ(spawner->KillsThisRun(), 1);
    // The immediate death is back in its pool at once, with nobody listening.
    EXPECT_FALSE(e->gameObject()->activeSelf());
    EXPECT_EQ(e->gameObject()->transform().parent(), &poolManager->transform());
    // The same copy will be spawned again; a listener left on it would hear the death of a later
    // enemy too.
    EXPECT_EQ(e->OnEnemyDeath.ListenerCount(), 0u);
    EXPECT_EQ(e->lastDeathEffectTag, "NormalDeathParticle");
}

TEST_F(EnemyDeath, GoldFactorsByKind) {
    struct Case {
        const char* name;
        std::function<void(EnemyBody&)> flags;
        double gold;
    };
    // The plain kill is worth 2 at world 1. An elite pays five times that, a boss twice, and an
    // event enemy pays 100 on top of the 2.
    const std::vector<Case> cases = {
        {"elite", [](EnemyBody& e) { e.isElite = true; e.eliteDropType = EnemyBody::EliteDropType::None; }, 10},
        {"event", [](EnemyBody& e) { e.isEventEnemy = true; }, 100 + 2},
        {"boss", [](EnemyBody& e) { e.isBoss = true; e.useBossDeathSequence = false; }, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gold->currentGold = 0;
        EnemyBody* e = Kind(c.name, c.flags);
        // Calling Die directly leaves only the gold of the kill; arrow hits on a boss would add
        // gold of their own.
        e->Die();
        EXPECT_NEAR(gold->currentGold.ToDouble(), c.gold, 1e-9);
    }
    // Suppression is per spawn, set after spawning.
    gold->currentGold = 0;
    EnemyBody* quiet = ReadyWalker();
    quiet->suppressRewardsAndProgress = true;
    const int killsBefore = currency->killEnemiesQuest->currentKills;
    quiet->Die();
    EXPECT_TRUE(gold->currentGold.IsZero());
    EXPECT_EQ(currency->killEnemiesQuest->currentKills, killsBefore);
    // Big enemies are marked by the run loop after spawning.
    gold->currentGold = 0;
    EnemyBody* big = ReadyWalker();
    big->isBigEnemy = true;
    big->Die();
    // A big enemy has the same factor as an elite: 2 x 5.
    EXPECT_NEAR(gold->currentGold.ToDouble(), 10, 1e-9);
}

TEST_F(EnemyDeath, BossPaysFlaskSoulsAndEssenceFromWorldFive) {
    auto* holder = engine::GameObject::Create("Essence")->AddComponent<EssenceText>();
    auto* drop = engine::GameObject::CreateTemplate("EssenceDrop");
    drop->AddComponent<EssenceDropAggregator>();
    auto boss = [&](EnemyBody& e) {
        e.isBoss = true;
        e.essenceDropAggregatorPrefab = drop;
    };
    EnemyBody* early = Kind("boss4", boss, 4);
    early->Die();
    // Waits longer than the second that essence takes to arrive, so a count of 0 means that none
    // was paid and not that it is still on its way.
    Frames(70);
    EXPECT_EQ(holder->GetEssenceCount(), 0);

    // Empties the bank, so the total below belongs to the world 5 boss alone.
    bank->SetTotal(0);
    EnemyBody* b = Kind("boss5", boss, 5);
    b->essenceCount = 7;
    b->Die();
    EXPECT_EQ(bank->Total, 46);  // 100 x (50 % - 4 %)
    Frames(70);                          // the essence arrives a second later
    EXPECT_EQ(holder->GetEssenceCount(), 7);
    // The boss death sequence keeps the body 3 s plus a 1 s fade, then it is pooled.
    EXPECT_TRUE(b->gameObject()->activeSelf());
    // With the 70 frames before, this makes 250 frames or about 4.2 s, just past the 3 s plus 1 s
    // of the sequence.
    Frames(60 * 3);
    EXPECT_FALSE(b->gameObject()->activeSelf());
}

TEST_F(EnemyDeath, EliteChestsFollowTheDropType) {
    auto* chests = engine::GameObject::Create("Chests")->AddComponent<LootBoxManager>();
    chests->lootBoxPrefab = engine::GameObject::CreateTemplate("Chest");
    chests->lootBoxPrefab->AddComponent<LootBox>();
    // The drop type decides the chest: Sandglass gives tier 1, the default type tier 0, and a
    // portal elite gives none even though it is an elite. The list keeps the order of the deaths.
    Kind("gold", [](EnemyBody& e) { e.isElite = true; e.eliteDropType = EnemyBody::EliteDropType::Sandglass; })->Die();
    Kind("silver", [](EnemyBody& e) { e.isElite = true; })->Die();
    Kind("portal", [](EnemyBody& e) { e.isElite = true; e.isPortal = true; })->Die();
    ASSERT_EQ(chests->lootBoxDataList.size(), 2u);
    EXPECT_EQ(chests->lootBoxDataList[0].tier, 1);
    EXPECT_EQ(chests->lootBoxDataList[1].tier, 0);
    // Only the tier 1 chest counts towards the daily number of yellow elite drops.
    EXPECT_EQ(spawnerprobe::YellowEliteRewardDropsToday(spawner), 1);
}

TEST_F(EnemyDeath, ThiefPaysSoulShardsAndFlaggedEnemiesAFullCharge) {
    EnemyBody* thief = Kind("thief", [](EnemyBody& e) { e.isSpecialEnemy = true; e.deathSoulShardReward = 3; });
    thief->Die();
    // The thief pays 25 although its reward field says 3, so the amount is not simply that field.
    EXPECT_EQ(currency->soulShards, 25);
    EnemyBody* flagged = ReadyWalker();
    flagged->SetFullFlaskChargeOnDeathReward(true);
    flagged->Die();
    EXPECT_EQ(bank->Total, 100) << "one whole charge";
}

TEST_F(EnemyDeath, ShardGainShowsAsABlueRisingText) {
    // The text object needs both parts: the label carries the amount and colour, and the rect
    // transform is what moves upwards.
    auto* text = engine::GameObject::CreateTemplate("ShardText");
    text->AddComponent<engine::RectTransform>();
    text->AddComponent<engine::Label>();
    auto thief = [text](EnemyBody& e) {
        e.isSpecialEnemy = true;
        e.floatingTextPrefab = text;
    };
    EnemyBody* quiet = Kind("quietThief", thief);
    // The suppressed thief dies first, while no gain text can be on screen from the paying one.
    quiet->suppressRewardsAndProgress = true;
    quiet->Die();
    EXPECT_TRUE(GainTexts().empty());

    Kind("thief", thief)->Die();
    auto shown = GainTexts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->text(), "+25");
    EXPECT_FLOAT_EQ(shown[0]->color.b, 1);
    // Colour channels aren't negative, so a sum of 0 means that both red and green are 0.
    EXPECT_FLOAT_EQ(shown[0]->color.r + shown[0]->color.g, 0);
    auto* rect = shown[0]->GetComponent<engine::RectTransform>();
    const float startY = rect->anchoredPosition.y;
    // Half a second is the middle of the rise; the 40 frames after it bring the total to about
    // 1.17 s, past the one second the text lives.
    Frames(30);
    EXPECT_GT(rect->anchoredPosition.y, startY);
    Frames(40);  // 30 units up in a second, then gone
    EXPECT_TRUE(GainTexts().empty());
}

TEST_F(EnemyDeath, DeathEffectRunsForItsParticleLifetimeWithTheEnemysSorting) {
    auto* fx = engine::GameObject::CreateTemplate("Lightning");
    auto* system = fx->AddComponent<engine::ParticleSystem>();
    system->main.loop = false;
    system->main.duration = 0.3f;
    // The longest possible lifetime counts, not a drawn one: 0.3 + 0.4 = 0.7 s, or 42 frames. The
    // checks lie on both sides of that, at 36 and 48 frames.
    system->main.startLifetime = engine::MinMaxFloat::Range(0.1f, 0.4f);
    auto* spheres = engine::GameObject::CreateTemplate("Spheres");
    spheres->transform().SetParent(&fx->transform(), false);
    // A sorting order unlike that of the enemy, and on a child object, so a match shows that the
    // enemy's sorting is copied down to nested renderers.
    spheres->AddComponent<engine::SpriteRenderer>()->sortingOrder = -77;
    poolManager->EnsurePool("LightningDeathParticle", fx, 1, true);

    EnemyBody* e = ReadyWalker();
    e->TakeDamage(10, "Chain Lightning");
    ASSERT_EQ(InUse("LightningDeathParticle"), 1);
    engine::SpriteRenderer* shown = nullptr;
    // Searches for part of the name, since the pooled copy need not be called exactly like its
    // template, and skips copies that are not on screen.
    for (auto* r : engine::FindObjectsOfType<engine::SpriteRenderer>())
        if (r->gameObject()->name().find("Spheres") != std::string::npos && r->gameObject()->activeInHierarchy()) shown = r;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->sortingLayerName, e->SortingLayerName());
    EXPECT_EQ(shown->sortingOrder, e->SortingOrder());
    Frames(36);  // 0.6 s: duration 0.3 plus the longest lifetime 0.4 not yet over
    EXPECT_EQ(InUse("LightningDeathParticle"), 1);
    Frames(12);
    EXPECT_EQ(InUse("LightningDeathParticle"), 0);
}

TEST_F(EnemyDeath, SoulParticlesReturnOnRealTimeWhileTheGameIsPaused) {
    spawnerprobe::SetEventActive(spawner, true);  // every death drops
    EnemyBody* e = ReadyWalker();
    // At a scale of 0 game time stands still, so a particle timed by it would never return to the
    // pool.
    engine::Time::SetTimeScale(0);
    e->Die();
    EXPECT_EQ(e->soulParticlesSpawned, 1);
    EXPECT_EQ(InUse("DeathParticle"), 1);
    Frames(100);  // 1.67 s of real time, none of game time
    EXPECT_EQ(InUse("DeathParticle"), 0);
    engine::Time::SetTimeScale(1);
}

TEST_F(EnemyDeath, SoulParticlesFollowTheEventAndTheChance) {
    struct Case {
        const char* name;
        bool event;
        float draw;
        int particles;
    };
    // A draw of 0.2 still drops and 0.21 does not, so here a draw equal to 0.2 counts as a hit.
    // The event row has the worst possible draw and drops anyway: during an event the chance
    // doesn't matter.
    const Case cases[] = {
        {"event always drops", true, 1.0f, 1},
        {"chance met", false, 0.2f, 1},
        {"chance missed", false, 0.21f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        spawnerprobe::SetEventActive(spawner, c.event);
        EnemyBody* e = ReadyWalker();
        // A reused copy may still carry the count of an earlier death, so each case starts from 0.
        e->soulParticlesSpawned = 0;
        Script({c.draw});
        e->Die();
        EXPECT_EQ(e->soulParticlesSpawned, c.particles);
        // The script holds a single draw, so it is taken away before the next enemy spawns and
        // draws numbers of its own.
        engine::Random::SetSource(nullptr);
    }
    // Soul bloom doubles a drop.
    eternalStats->SetStatValue("soul_bloom", 1.0f);
    spawnerprobe::SetEventActive(spawner, true);
    EnemyBody* e = ReadyWalker();
    e->soulParticlesSpawned = 0;
    e->Die();
    EXPECT_EQ(e->soulParticlesSpawned, 2);
}

TEST_F(EnemyDeath, LightningKillsShowTheirOwnEffectWhenThePoolHasIt) {
    EnemyBody* e = ReadyWalker();
    e->TakeDamage(10, "Chain Lightning");
    // No lightning pool in this field: the normal effect stands in.
    EXPECT_EQ(e->lastDeathEffectTag, "NormalDeathParticle");
    poolManager->EnsurePool("LightningDeathParticle", engine::GameObject::CreateTemplate("Lightning"), 1, true);
    EnemyBody* f = ReadyWalker();
    // The odd capitals show that the source name is matched without regard to case.
    f->TakeDamage(10, "chain LIGHTNING");
    EXPECT_EQ(f->lastDeathEffectTag, "LightningDeathParticle");
}

TEST_F(EnemyDeath, DeathEffectFollowsTheKillAndTheBody) {
    // Both special pools have to exist, because a missing one makes the death fall back to the
    // normal effect.
    poolManager->EnsurePool("LightningDeathParticle", engine::GameObject::CreateTemplate("Lightning"), 1, true);
    poolManager->EnsurePool("NormalDeathParticleFrozen", engine::GameObject::CreateTemplate("Frozen"), 1, true);
    struct Case {
        const char* name;
        std::function<void(EnemyBody&)> flags;  // on the template
        std::function<void(EnemyBody&)> before;  // on the spawned enemy
        const char* source;
        const char* effect;
    };
    // An empty effect stands for a death that shows none: a splitter stays without one even when
    // its children are suppressed, and so does an enemy whose particles are switched off.
    const std::vector<Case> cases = {
        {"plain arrow", [](EnemyBody&) {}, [](EnemyBody&) {}, "Arrow", "NormalDeathParticle"},
        {"lightning", [](EnemyBody&) {}, [](EnemyBody&) {}, "Chain Lightning", "LightningDeathParticle"},
        {"slowed", [](EnemyBody&) {},
         [](EnemyBody& e) { e.TryApplyMovementSlow(5, 0.5f, engine::Color::White()); }, "Arrow",
         "NormalDeathParticleFrozen"},
        {"splitter without children", [](EnemyBody& e) { e.canSplit = true; },
         [](EnemyBody& e) { e.suppressSplitChildrenForCurrentDeath = true; }, "Arrow", ""},
        {"no particles", [](EnemyBody& e) { e.playDeathParticles = false; }, [](EnemyBody&) {}, "Arrow", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyBody* e = Kind(c.name, c.flags);
        // The slow has to be on the living enemy at the moment of death, since that is what
        // selects the frozen effect.
        c.before(*e);
        // A marker no death would write, so an untouched tag can be told from one that was set
        // again to the same value.
        e->lastDeathEffectTag = "none yet";
        e->TakeDamage(1e6, c.source);
        ASSERT_TRUE(e->isDead);
        EXPECT_EQ(e->lastDeathEffectTag, c.effect == std::string() ? "none yet" : c.effect);
        EXPECT_FALSE(e->gameObject()->activeSelf());  // the immediate death pools the body at once
    }
}

// A headless step draws nothing, so a kill takes no glow from a pool that would surely
// have given one; the kill's sound still plays with the same pitch draw, so the shared
// random stream (and all that follows it) is where a drawn frame leaves it. A pool that
// may run dry still hands its copy out: only the spawn tells whether the sound plays.
TEST_F(EnemyDeath, AHeadlessKillLeavesOutTheGlowButNotItsSoundOrDraws) {
    engine::Audio::Record();
    DualVolumeControl* sound = DualVolumeControl::Create();
    ASSERT_NE(sound, nullptr);
    // Two copies: the drawn twin below takes the second.
    poolManager->EnsurePool("LightningDeathParticle", engine::GameObject::CreateTemplate("Lightning"), 2, false);
    struct Case {
        const char* name;
        bool headless;
        const char* source;
        const char* effect;
        int glowsOut;
    };
    const std::vector<Case> cases = {
        {"drawn", false, "Arrow", "NormalDeathParticle", 1},
        {"headless", true, "Arrow", "NormalDeathParticle", 0},
        {"headless, pool that can run dry", true, "Chain Lightning", "LightningDeathParticle", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyBody* e = ReadyWalker();
        e->soundPlayer = sound;
        // Effects from earlier cases may still be out, so the check counts only what this kill
        // adds.
        const int before = InUse(c.effect);
        engine::Audio::Recording()->Clear();
        // Seeded right before the kill, after the spawn, so that the kill's draws start from a
        // known point in the stream.
        engine::Random::InitState(77);
        // The flag is on only for the kill itself; the spawn before it and the twin after it run
        // as drawn frames.
        engine::Engine::SetHeadlessStep(c.headless);
        e->TakeDamage(1e6, c.source);
        engine::Engine::SetHeadlessStep(false);
        ASSERT_TRUE(e->isDead);
        EXPECT_EQ(e->lastDeathEffectTag, c.effect);
        EXPECT_EQ(InUse(c.effect) - before, c.glowsOut);
        // The recording was cleared just before the kill, so a play found here belongs to it.
        EXPECT_NE(engine::Audio::Recording()->Last(engine::RecordingAudioBackend::Kind::Play), nullptr);
        // The next draw is the one a drawn kill leaves next.
        const float next = engine::Random::value();
        // The twin dies from the same source and seed with drawing on. If both kills use the same
        // number of draws, the next value is equal. The value of the first kill is taken before
        // the twin spawns, because a spawn may draw numbers too.
        EnemyBody* twin = ReadyWalker();
        twin->soundPlayer = sound;
        engine::Random::InitState(77);
        twin->TakeDamage(1e6, c.source);
        EXPECT_EQ(engine::Random::value(), next);
    }
}

TEST_F(EnemyDeath, TheEternalSlotPaysNoChestsNoSoulsAndNoFlask) {
    auto* chests = engine::GameObject::Create("Chests")->AddComponent<LootBoxManager>();
    chests->lootBoxPrefab = engine::GameObject::CreateTemplate("Chest");
    chests->lootBoxPrefab->AddComponent<LootBox>();
    // The list may already hold chests, so the test compares with its starting size instead of
    // with 0.
    const size_t saved = chests->lootBoxDataList.size();
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    // With the event on, every death would drop souls in the normal slot, so a count of 0 is due
    // to the eternal slot and not to a missed chance.
    spawnerprobe::SetEventActive(spawner, true);
    auto* t = MakeEnemyTemplate("boss");
    t->GetComponent<EnemyBody>()->isBoss = true;
    // World 9 is past world 5, from which a boss pays flask souls in the normal slot, so the empty
    // bank is due to the slot as well.
    EnemyBody* boss = SpawnAt(t, 9);
    EnemyBody* elite = Kind("elite", [](EnemyBody& e) { e.isElite = true; });
    boss->Die();
    elite->Die();
    EXPECT_EQ(chests->lootBoxDataList.size(), saved);
    EXPECT_EQ(bank->Total, 0);
    EXPECT_EQ(elite->soulParticlesSpawned, 0);
    // The slot is global state, so it is put back before the test ends.
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
}

}  // namespace
