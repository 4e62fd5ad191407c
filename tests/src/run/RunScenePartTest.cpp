/*
 * Loads the real "TD" scene from the data folder and plays it frame by frame, to check that the
 * spawner, the enemy kinds, the effects and the boss fights work together as wired. One fixture
 * starts from an empty save, the other writes a world number first and then drives that world's
 * boss fight. Most tests switch the archer off, so that health changes only by the damage they
 * deal themselves. Waits are counted in frames, 60 to the second, and usually run a little past
 * the time they wait for. The global instances and the running spawner exist only once the scene
 * is loaded, so each test begins by checking the spawner.
 */
#include <gtest/gtest.h>

#include "state/ArcherStats.h"

#include "app/perf/FPSDisplay.h"
#include "app/pools/PoolManager.h"
#include "app/pools/TouchParticleSpawner.h"
#include "app/save/PPAdapter.h"
#include "combat/archer/Archer.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/ArmorPenIndicator.h"
#include "combat/enemy/EnemyBody.h"
#include "combat/enemy/EnemyCatalog.h"
#include "economy/DragonEssenceManager.h"
#include "economy/FloatingDragonEssenceText.h"
#include "economy/GoldManager.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/anim/Animator.h"
#include "engine/core/RunSummary.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Light2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "combat/enemy/LaserBeam.h"
#include "run/EnemySpawnerBody.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

// The game scene as the game builds it from data/, on an empty store.
class RunScene : public savetest::SaveTest {
protected:
    // The order matters: the store is prepared first, the content path is set before anything
    // reads data, and the subsystems register before the scene that uses them loads. Only then is
    // there a running spawner to fetch.
    void SetUp() override {
        SaveTest::SetUp();
        engine::Application::SetContentPath(VELLISK_SOURCE_DIR "/data");
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        engine::SceneManager::LoadSceneImmediate("TD");
        spawner = EnemySpawnerBody::Running();
    }
    EnemySpawnerBody* spawner = nullptr;
};

TEST_F(RunScene, SpawnerComesWiredWithTheDesignersLists) {
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(spawner->Tuning().bossPrefabs.size(), 7u);
    EXPECT_EQ(spawner->Tuning().specialBossPrefabs.size(), 1u);
    EXPECT_EQ(spawner->Tuning().midBossPrefabs.size(), 2u);
    EXPECT_EQ(spawner->Tuning().prestigeBossPrefabs.size(), 4u);
    // The pools are walked by address so that each entry can be traced back to its list: the four
    // boss lists must hold only bosses, and the other three none.
    for (const auto* pool : {&spawner->Tuning().bossPrefabs, &spawner->Tuning().specialBossPrefabs, &spawner->Tuning().midBossPrefabs,
                             &spawner->Tuning().prestigeBossPrefabs, &spawner->Tuning().enemyPrefabs, &spawner->Tuning().bigEnemyPrefabs,
                             &spawner->Tuning().elitePrefabs})
        for (const auto& t : *pool) {
            ASSERT_TRUE(t) << "every listed kind exists";
            EXPECT_EQ(t->GetComponent<EnemyBody>()->isBoss,
                      pool == &spawner->Tuning().bossPrefabs || pool == &spawner->Tuning().specialBossPrefabs ||
                          pool == &spawner->Tuning().midBossPrefabs || pool == &spawner->Tuning().prestigeBossPrefabs);
        }
    engine::GameObject* firstPrestigeBoss = nullptr;
    // Needs a list from which a boss can be previewed, so it also fails when the prestige list is
    // too poor to choose from.
    EXPECT_TRUE(spawner->bossChoice.TryPreview(spawner->Tuning().prestigeBossPrefabs, firstPrestigeBoss))
        << "the eternal pairs have two distinct bosses";
    // Index 1 is the second normal kind, which joins the waves from world 11 on.
    EXPECT_EQ(spawner->GetEnemyUnlockWorldNumber(EnemySpawnerBody::EnemyPrefabGroup::Normal, 1), 11);

    ASSERT_TRUE(spawner->SceneRefs().spawnPanel);
    ASSERT_TRUE(spawner->SceneRefs().lifeManager);
    // The link must run both ways: the spawner knows the life manager, and the life manager points
    // back to this same spawner.
    EXPECT_EQ(spawner->SceneRefs().lifeManager->enemySpawner.get(), spawner);
    EXPECT_TRUE(spawner->SceneRefs().fieldRoot);
    EXPECT_TRUE(spawner->SceneRefs().spawnBossButton);
    EXPECT_TRUE(spawner->SceneRefs().worldStageText);
    EXPECT_TRUE(spawner->SceneRefs().bossTimerText);
    ASSERT_NE(GoldManager::Instance, nullptr);
    EXPECT_TRUE(GoldManager::Instance->goldText);
}

TEST_F(RunScene, TheRunStartsByItselfAndPutsWaveOneInTheSpawnArea) {
    ASSERT_NE(spawner, nullptr);
    // Waits at most 5 s and stops in the very frame the first enemy appears. The position check
    // below depends on that, as a few more frames would let the enemy walk out of the area.
    for (int i = 0; i < 60 * 5 && spawner->CurrentEnemyCount() == 0; ++i) Frame();
    ASSERT_GT(spawner->CurrentEnemyCount(), 0);
    EXPECT_EQ(spawner->SceneRefs().worldStageText->plainText(), "World 1 \u2013 1");
    engine::GameObject* first = spawner->enemyRegister.Enemies().front().get();
    ASSERT_NE(first, nullptr);
    // Enemies hang under the field root and not at the top of the scene.
    EXPECT_EQ(first->transform().parent(), &spawner->SceneRefs().fieldRoot->transform());
    engine::Bounds area = spawner->SceneRefs().spawnPanel->bounds();
    engine::Vector3 p = first->transform().position();
    EXPECT_TRUE(area.Contains({p.x, p.y})) << "it has not walked yet in its first frame";
    std::string line = engine::RunSummary::Line();
    EXPECT_NE(line.find("world=1 wave=1"), std::string::npos) << line;
    EXPECT_NE(line.find("kills="), std::string::npos) << line;
}

TEST_F(RunScene, AFightStoppedFromOutsideLeavesNoTimerOnScreen) {
    ASSERT_NE(spawner, nullptr);
    Frame();
    // Farming wave 4 with no boss battle running is the state a boss fight is started from, so the
    // test sets it directly and skips the waves before it.
    spawner->runPosition.SetWave(4);
    spawner->flow.SetBattleBoss(false);
    spawner->StartBossFightFromCurrentState();
    for (int i = 0; i < 10; ++i) Frame();
    // The timer must be visible first, or the checks after the stop would pass without proving
    // anything.
    ASSERT_TRUE(spawner->SceneRefs().bossTimerFillImage->gameObject()->activeInHierarchy());
    ASSERT_TRUE(spawner->SceneRefs().bossTimerText->gameObject()->activeInHierarchy());
    spawner->StopCurrentBossFight();
    // Asks for activeInHierarchy because the bar may keep its own active flag and vanish only
    // through its parent.
    EXPECT_FALSE(spawner->SceneRefs().bossTimerFillImage->gameObject()->activeInHierarchy()) << "the bar goes with its background";
    EXPECT_FALSE(spawner->SceneRefs().bossTimerText->gameObject()->activeInHierarchy());
    EXPECT_FALSE(spawner->SceneRefs().bossTimerBackground->activeInHierarchy());
}

// Every kind, bosses too, is built once and then decorated: none loses its flame,
// and the splitter keeps its children.
TEST_F(RunScene, EveryKindKeepsItsBurnFlameAndTheSplitterItsChildren) {
    ASSERT_NE(spawner, nullptr);
    ASSERT_FALSE(EnemyCatalog::Kinds().empty());
    for (const auto& kind : EnemyCatalog::Kinds()) {
        SCOPED_TRACE(kind.id);
        // Checked on the shared template: a flame missing here would be missing on every copy made
        // from it.
        ASSERT_TRUE(kind.prefab);
        EXPECT_TRUE(kind.prefab->GetComponent<EnemyBody>()->burnEffect) << "its flame";
    }
    EXPECT_TRUE(EnemyCatalog::GetTemplate("bossWyrm")) << "boss kinds are in the same catalogue";
    EXPECT_EQ(EnemyCatalog::GetTemplate("splitter")->GetComponent<EnemyBody>()->smallerEnemyPrefab.get(),
              EnemyCatalog::GetTemplate("walker"));

    Archer::Instance->gameObject()->SetActive(false);  // the test does the damage
    EnemyBody* burning = EnemyBody::Of(EnemyCatalog::Spawn("walker", {1.5f, 1.0f, 0}));
    EnemyBody* splitter = EnemyBody::Of(EnemyCatalog::Spawn("splitter", {1.5f, 0.0f, 0}));
    ASSERT_TRUE(burning && splitter);
    // Gives the new enemies time to finish their own start before they are burned or hit.
    Frames(2);
    ASSERT_TRUE(burning->TryAddBurnStack(3, false));
    Frame();
    ASSERT_TRUE(burning->burnEffect);
    EXPECT_TRUE(burning->burnEffect->isPlaying()) << "a burning enemy shows its flame";

    // Taken after both enemies are on the field, so it includes the splitter that is about to die.
    const int before = spawner->CurrentEnemyCount();
    // Twice the health left, so one hit surely kills.
    splitter->TakeDamage(splitter->currentHealth * 2, "Arrow");
    EXPECT_TRUE(splitter->isDead);
    // Two seconds for the children to be released and registered.
    Frames(120);
    int children = 0;
    // Counts by the beginning of the name and leaves out the burning walker, which would otherwise
    // pass for a child. Any other walker on the field would be counted too.
    for (const auto& e : spawner->enemyRegister.Enemies())
        if (e && e->name().rfind("Walker", 0) == 0 && e.get() != burning->gameObject()) ++children;
    EXPECT_EQ(children, splitter->splitCount) << "the splitter released its children";
    // One splitter goes and its children come: with 2 enemies before and 3 children, at least 2 -
    // 1 + 3 = 4. It is a lower bound because the run may add enemies of its own meanwhile.
    EXPECT_GE(spawner->CurrentEnemyCount(), before - 1 + splitter->splitCount);
}

// A portal is drawn as its ring: the body sprite its animator keeps setting stays
// hidden, and the ring in its place fades with the body.
TEST_F(RunScene, PortalKindsDrawTheirRingInsteadOfTheirBody) {
    ASSERT_NE(spawner, nullptr);
    Archer::Instance->gameObject()->SetActive(false);
    for (const char* id : {"elitePortal", "overflowPortal"}) {
        SCOPED_TRACE(id);
        EnemyMovement* portal = EnemyCatalog::Spawn(id, {1.0f, 1.5f, 0});
        ASSERT_TRUE(portal);
        Frames(30);  // the animator has set the body's frames many times over
        // Collects what is really drawn for this portal: renderers with a sprite, enabled, active
        // and below the portal. The hit flash is left out since it belongs to being struck, not to
        // the portal's look. It is called again after the fade, because the set may have changed.
        auto drawn = [&] {
            std::vector<engine::SpriteRenderer*> out;
            for (engine::Renderer2D* r : engine::Renderer2D::Sorted()) {
                auto* s = dynamic_cast<engine::SpriteRenderer*>(r);
                if (s && s->sprite && s->enabled() && s->gameObject()->activeInHierarchy() &&
                    s->transform().IsChildOf(&portal->transform()) && s->gameObject()->name() != "HitFlashSprite")
                    out.push_back(s);
            }
            return out;
        };
        const auto shown = drawn();
        ASSERT_FALSE(shown.empty()) << "something draws the portal";
        // The ring's sprite is named after the kind, so elitePortal must show
        // portal_ring_elitePortal. A body sprite still being drawn would fail here by its name.
        for (engine::SpriteRenderer* s : shown)
            EXPECT_EQ(s->sprite->name(), std::string("portal_ring_") + id) << s->gameObject()->name();

        // The alpha is set on the hidden body, and the visible ring has to take it over within the
        // next frames.
        portal->GetComponent<engine::SpriteRenderer>()->color.a = 0.25f;  // as a death fade leaves it
        Frames(2);
        for (engine::SpriteRenderer* s : drawn()) EXPECT_FLOAT_EQ(s->color.a, 0.25f) << s->gameObject()->name();
        // Clears the field before the next kind is spawned.
        portal->Despawn();
    }
}

// A dragon of an event pays its essence and raises "+3" on the main canvas, which
// rises and goes back to its pool.
TEST_F(RunScene, AnEventDragonRaisesItsEssenceText) {
    ASSERT_NE(spawner, nullptr);
    ASSERT_NE(DragonEssenceManager::Instance, nullptr);
    Archer::Instance->gameObject()->SetActive(false);
    EnemyBody* dragon = EnemyBody::Of(EnemyCatalog::Spawn("bossWyrm", {1.0f, 1.0f, 0}));
    ASSERT_NE(dragon, nullptr);
    Frames(2);
    // Must be set before the death, because the reward is settled inside Die: the essence is
    // compared right after it, with no frame between.
    dragon->isEventEnemy = true;
    const int before = DragonEssenceManager::Instance->Essences;
    dragon->Die();
    EXPECT_EQ(DragonEssenceManager::Instance->Essences, before + dragon->dragonEssenceReward);

    FloatingDragonEssenceText* text = nullptr;
    // The pool's resting texts are found as well, so only an active one counts.
    for (auto* t : engine::FindObjectsOfType<FloatingDragonEssenceText>())
        if (t->gameObject()->activeInHierarchy()) text = t;
    ASSERT_NE(text, nullptr) << "taken from the \"DragonEssenceText\" pool";
    EXPECT_EQ(text->transform().parent()->gameObject()->tag(), "MainCanvas");
    ASSERT_TRUE(text->text);
    EXPECT_EQ(text->text->plainText(), "+3");
    EXPECT_EQ(text->text->color, FloatingDragonEssenceText::TextColor);
    // Read while the text is still showing, as the distance it should have covered by the end.
    const float rise = text->RiseInCanvasUnits();
    EXPECT_GT(rise, 10.0f) << "0.6 world units are a visible distance on the canvas";
    const float start = text->rectTransform()->anchoredPosition.y;
    // 66 frames are 1.1 s, just past the text's life of 1 s.
    Frames(66);
    EXPECT_FALSE(text->gameObject()->activeInHierarchy()) << "back in its pool after 1 s";
    // The text keeps its last position after going back to the pool, so the full rise can still be
    // measured.
    EXPECT_NEAR(text->rectTransform()->anchoredPosition.y - start, rise, 0.5f);
}

// The pieces of presentation every screen has: the tap effect, the frame-rate readout,
// the archer's light and shadow, and the armour-penetration icon's pool.
TEST_F(RunScene, TapsRippleAndTheArcherHasItsLightAndShadow) {
    ASSERT_NE(spawner, nullptr);
    PoolManager* pools = PoolManager::Instance;
    ASSERT_NE(pools, nullptr);
    ASSERT_NE(engine::FindObjectOfType<TouchParticleSpawner>(), nullptr);
    ASSERT_TRUE(pools->HasPool("TapVFX"));
    Frame();
    // Each ripple takes one object out of the pool, so the fall in this number counts the ripples
    // on screen.
    const int free = pools->FreeCountOf("TapVFX");
    // Queued input is handled in the next Frame, so each check comes after one.
    engine::Input::QueueMouseButton(0, true, {300, 500});
    Frame();
    engine::Input::QueueMouseButton(0, false, {300, 500});
    EXPECT_EQ(pools->FreeCountOf("TapVFX"), free - 1) << "a click is the desktop's tap";
    engine::Input::QueueTouch(3, {200, 200}, engine::TouchPhase::Began);
    Frame();
    // Two fewer than at the start: the touch has made a ripple of its own while the click's is
    // still out.
    EXPECT_EQ(pools->FreeCountOf("TapVFX"), free - 2);
    engine::Input::QueueTouch(3, {200, 200}, engine::TouchPhase::Ended);
    // 40 frames are two thirds of a second, enough for both ripples to end.
    Frames(40);
    EXPECT_EQ(pools->FreeCountOf("TapVFX"), free) << "each ripple goes back by itself";

    auto* fps = engine::FindObjectOfType<FPSDisplay>();
    ASSERT_NE(fps, nullptr);
    ASSERT_TRUE(fps->fpsText && fps->averageFpsText);
    EXPECT_NE(fps->fpsText->plainText().find(" FPS"), std::string::npos);

    Archer* archer = Archer::Instance;
    ASSERT_TRUE(archer->archerSpotlight);
    ASSERT_TRUE(archer->shadowSpriteRenderer);
    ASSERT_TRUE(archer->shadowAnimator);
    const float before = archer->archerSpotlight->transform().localScale().x;
    // The light grows in step with the range: a range 1.5 times the base range gives 1.5 times the
    // base scale.
    EXPECT_NEAR(before, archer->baseSpotlightScale.x * archer->GetEffectiveRange() / Archer::baseArcherRange, 1e-3);
    ArcherStats::IncreaseRange(1.5f);
    // The raised stat reaches the archer and its light through this call, so the scale is read
    // only after it.
    archer->SyncStats();
    EXPECT_NEAR(archer->archerSpotlight->transform().localScale().x,
                archer->baseSpotlightScale.x * archer->GetEffectiveRange() / Archer::baseArcherRange, 1e-3);
    EXPECT_GT(archer->archerSpotlight->transform().localScale().x, before) << "the light spreads with the range";

    ASSERT_TRUE(pools->HasPool("ArmorPenIndicator"));
    EnemyBody* walker = EnemyBody::Of(EnemyCatalog::Spawn("walker", {1.5f, 0.5f, 0}));
    ASSERT_NE(walker, nullptr);
    Frames(2);
    walker->AddArmorPenetration(0.125f);
    Frame();
    auto* icon = walker->GetComponentInChildren<ArmorPenIndicator>();
    ASSERT_NE(icon, nullptr) << "the icon comes from its pool";
    ASSERT_TRUE(icon->valueText);
    // 0.125 is 12.5 %, shown without its fraction as 12.
    EXPECT_EQ(icon->valueText->plainText(), "12");

    // The shadow mirrors the archer's shots without firing their events a second time.
    engine::LogCapture logs;
    bool attacked = false;
    // Waits up to 3 s for a shot and stops at the first. The archer stays active in this test
    // because its own attack is what is being watched.
    for (int i = 0; i < 180 && !attacked; ++i) {
        Frame();
        attacked = archer->animator->IsInState("Attack");
    }
    ASSERT_TRUE(attacked);
    Frames(30);
    // Half a second after the shot both animators must be in the same state, whichever that is. An
    // event fired by the shadow would show up in the captured log as having no receiver.
    EXPECT_EQ(archer->shadowAnimator->currentStateName(), archer->animator->currentStateName());
    EXPECT_EQ(logs.Count("no receiver"), 0);
}

// The game scene with a save at a given world, its archer held so the test deals the damage.
class RunSceneAtWorld : public savetest::SaveTest {
protected:
    // The world number is saved before the scene loads, because the run reads its place from the
    // save as it starts. The check on WorldNumber makes sure the save was really used. The
    // function returns void because ASSERT macros need that.
    void Load(int world) {
        MyGame::PPAdapter::SetInt("WorldNumber", world);
        MyGame::PPAdapter::Save();
        engine::Application::SetContentPath(VELLISK_SOURCE_DIR "/data");
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        engine::SceneManager::LoadSceneImmediate("TD");
        spawner = EnemySpawnerBody::Running();
        ASSERT_NE(spawner, nullptr);
        ASSERT_EQ(spawner->WorldNumber(), world);
        Archer::Instance->gameObject()->SetActive(false);
    }
    // Starts the world's boss fight and gives its boss once its health is set.
    EnemyBody* FightBoss() {
        // Lets the loaded scene take its first step before the run's state is changed. Gives null
        // when no boss has appeared within 2 s, so callers must check the result.
        Frame();
        spawner->runPosition.SetWave(4);
        spawner->flow.SetBattleBoss(false);
        spawner->StartBossFightFromCurrentState();
        for (int i = 0; i < 120 && !spawner->bossFight.Boss(); ++i) Frame();
        if (!spawner->bossFight.Boss()) return nullptr;
        // The castle holds, so the fight runs as long as the test needs.
        LifeManager* castle = spawner->SceneRefs().lifeManager.get();
        castle->maxHealth = castle->currentHealth = engine::BigDouble(1, 12);
        auto* boss = spawner->bossFight.Boss()->GetComponent<EnemyBody>();
        // The tests deal damage as a share of bossHealth, which means nothing until the health is
        // set. The wait ends after ten frames at the latest.
        for (int i = 0; i < 10 && !boss->healthInitializedThisSpawn; ++i) Frame();
        return boss;
    }
    // Divides first and converts after, so that health too large for a double still gives a usable
    // share.
    static double Ratio(const EnemyBody* boss) { return (boss->currentHealth / boss->bossHealth).ToDouble(); }
    // Looks only at direct children that are switched on, and compares the beginning of the name,
    // so a pooled copy with a longer name still counts.
    static bool Wears(const EnemyBody* boss, const char* effect) {
        for (int i = 0; i < boss->transform().childCount(); ++i) {
            engine::GameObject* child = boss->transform().GetChild(i)->gameObject();
            if (child->activeSelf() && child->name().rfind(effect, 0) == 0) return true;
        }
        return false;
    }
    EnemySpawnerBody* spawner = nullptr;
};

TEST_F(RunSceneAtWorld, TheDragonOfWorldTenGoesThroughItsPhases) {
    Load(10);
    EnemyBody* dragon = FightBoss();
    ASSERT_NE(dragon, nullptr);
    ASSERT_TRUE(dragon->UsesDragonPhaseMechanics()) << dragon->gameObject()->name();
    EXPECT_TRUE(dragon->isInvincible) << "the start shield";
    EXPECT_TRUE(Wears(dragon, "BossShieldEffect"));
    // Half the health would be gone without the shield; the ratio must stay at exactly 1.
    dragon->TakeDamage(dragon->bossHealth * 0.5, "Arrow");
    EXPECT_DOUBLE_EQ(Ratio(dragon), 1.0) << "no damage through the shield";
    Frames(130);  // 2 s of shield
    EXPECT_FALSE(dragon->isInvincible);
    EXPECT_FALSE(Wears(dragon, "BossShieldEffect"));
    // Separates this shield from the invincibility windows of other bosses, which do heal.
    EXPECT_DOUBLE_EQ(Ratio(dragon), 1.0) << "no regeneration under the start shield";

    dragon->TakeDamage(dragon->bossHealth * 0.4, "Arrow");  // 100 % -> 60 %
    // The hit that crosses into the reduced phase still counts in full; only later hits are
    // weakened.
    EXPECT_NEAR(Ratio(dragon), 0.6, 1e-6);
    EXPECT_TRUE(dragon->dragonDamageReductionActive);
    EXPECT_FLOAT_EQ(dragon->dragonDamageTakenMultiplier, 0.75f);
    Frame();
    EXPECT_TRUE(Wears(dragon, "BossShieldEffect"));
    // A hit of 10 % times 0.75 takes 7.5 %, so 60 % falls to 52.5 %.
    dragon->TakeDamage(dragon->bossHealth * 0.1, "Arrow");
    EXPECT_NEAR(Ratio(dragon), 0.525, 1e-6) << "a quarter taken off while reduced";
    Frames(310);  // the reduction ends after 5 s
    EXPECT_FALSE(dragon->dragonDamageReductionActive);

    // The full 22.5 % must arrive, which also shows that the reduction is over. Reaching 30 %
    // starts the heal.
    dragon->TakeDamage(dragon->bossHealth * 0.225, "Arrow");  // 52.5 % -> 30 %
    EXPECT_TRUE(dragon->dragonLowHealthHealTriggered);
    Frame();
    EXPECT_TRUE(Wears(dragon, "DragonHealEffect"));
    // Five seconds at 2 % a second add 10 %, so 30 % rises to at most 40 %.
    Frames(300);
    EXPECT_GT(Ratio(dragon), 0.35) << "healed 2 % a second";
    EXPECT_LE(Ratio(dragon), 0.4 + 1e-6) << "up to 40 %";
    Frames(60);
    EXPECT_FALSE(Wears(dragon, "DragonHealEffect")) << "the heal ends after 5 s";

    // A hit of the whole maximum kills from any health left. It also passes the earlier thresholds
    // again, and the reduction must not come back.
    dragon->TakeDamage(dragon->bossHealth, "Arrow");
    EXPECT_TRUE(dragon->isDead);
    EXPECT_FALSE(dragon->dragonDamageReductionActive) << "each phase once a life";
}

TEST_F(RunSceneAtWorld, TheBossOfWorldFiveHasInvincibilityWindowsWithRegeneration) {
    Load(5);
    EnemyBody* boss = FightBoss();
    ASSERT_NE(boss, nullptr);
    ASSERT_TRUE(boss->enableInvincibilityBuff) << boss->gameObject()->name();
    ASSERT_FALSE(boss->isDragonBoss);
    EXPECT_TRUE(boss->isInvincible) << "half a second on arrival";
    // 40 frames are two thirds of a second, past the half second of protection on arrival.
    Frames(40);
    EXPECT_FALSE(boss->isInvincible);
    // Brings the boss to half health so the later regeneration has room to show; at full health
    // there would be nothing to gain.
    boss->TakeDamage(boss->bossHealth * 0.5, "Arrow");
    ASSERT_NEAR(Ratio(boss), 0.5, 1e-6);

    // The first window opens 7 to 9 s after the spawn and lasts 2 s.
    int windowFrames = 0;
    bool shieldShown = false;
    double before = 0;
    // A window that opens at 9 s at the latest and lasts 2 s is over by 11 s, so 12 s always cover
    // it.
    for (int i = 0; i < 60 * 12; ++i) {
        // Keeps the health of the last frame before the window opens. It is no longer updated
        // inside the window, and the loop ends at the first frame after it.
        if (!boss->isInvincible) before = Ratio(boss);
        Frame();
        if (boss->isInvincible) {
            ++windowFrames;
            shieldShown = shieldShown || Wears(boss, "BossShieldEffect");
        } else if (windowFrames > 0) {
            break;
        }
    }
    // 2 s at 60 frames are 120, with 3 frames allowed for where the edges fall.
    EXPECT_NEAR(windowFrames, 120, 3) << "a 2 s window";
    EXPECT_TRUE(shieldShown);
    // 2 s at 5 % a second give 10 % of the maximum, so the boss goes from 50 % to about 60 %.
    EXPECT_NEAR(Ratio(boss) - before, 0.10, 0.01) << "5 % of its maximum a second while invincible";
    boss->TakeDamage(boss->bossHealth, "Arrow");
    EXPECT_TRUE(boss->isDead);
}

// The beam is drawn on the bosses that carry it, from the boss to the castle.
// Every boss walks from its side of the field until it strikes the castle; where it stands
// then must lie inside the archer's reach, or no fight can be won.
class BossReach : public RunSceneAtWorld, public ::testing::WithParamInterface<int> {};

TEST_P(BossReach, TheBossStrikesFromWithinTheArchersReach) {
    Load(GetParam());
    EnemyBody* boss = FightBoss();
    ASSERT_NE(boss, nullptr);
    // Gives the boss up to a minute to walk. The archer is still off from Load, so the boss cannot
    // be shot on the way.
    for (int i = 0; i < 60 * 60 && !boss->canAttack; ++i) Frame();
    ASSERT_TRUE(boss->canAttack) << "the boss never reached the castle";
    // Switched back on only for the range question; no frame runs afterwards, so it does not
    // shoot.
    Archer::Instance->gameObject()->SetActive(true);
    const engine::Vector3 at = boss->transform().position();
    EXPECT_TRUE(Archer::Instance->IsInRange(at)) << boss->gameObject()->name() << " strikes from (" << at.x << ", " << at.y << ")";
}

// Each world becomes a test of its own, so a failure names the world whose boss stands too far
// away.
INSTANTIATE_TEST_SUITE_P(RunSceneAtWorld, BossReach, ::testing::Values(2, 5, 10));

TEST_F(RunSceneAtWorld, TheWarlordOfWorldThreeIsTetheredByItsBeam) {
    Load(3);
    EnemyBody* boss = FightBoss();
    ASSERT_NE(boss, nullptr);
    // The beam sits on the boss or one of its children, so the whole boss is searched.
    auto* beam = boss->GetComponentInChildren<LaserBeam>();
    ASSERT_NE(beam, nullptr) << boss->gameObject()->name();
    // Two frames let the beam set the ends of its line before they are read.
    Frames(2);
    auto* line = beam->gameObject()->GetComponent<engine::LineRenderer>();
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->positionCount(), 2);
    // Point 1 is the castle end. Only x is compared, so the height at which the beam strikes is
    // left open.
    EXPECT_NEAR(line->GetPosition(1).x, spawner->SceneRefs().lifeManager->transform().position().x, 1e-4);
}

}  // namespace
