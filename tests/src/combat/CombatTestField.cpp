/*
 * Builds the small headless world that combat tests run in. SetUp assembles pools, run, castle,
 * archer, reward holders and canvas, then runs one frame, so a test body starts on a field that
 * has already ticked once. Tests then place enemies through SpawnAt or ReadyWalker, using
 * templates from MakeEnemyTemplate, and fix the random draws through Script. The random source and
 * the pref store are global, so TearDown puts both back for the next test.
 */
#include "src/combat/CombatTestField.h"

#include <memory>

#include "combat/enemy/EnemyBody.h"
#include "engine/anim/Animator.h"
#include "engine/core/Startup.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "run/EnemySpawnerBody.h"
#include "src/run/SpawnerProbe.h"

namespace vtest {

void CombatField::SetUp() {
    EngineTest::SetUp();
    engine::PrefStore::SetDefault(nullptr);  // each field starts on an empty store
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);

    walker = MakeEnemyTemplate("Walker");

    auto* poolObject = engine::GameObject::Create("Pools");
    poolObject->SetActive(false);  // configure before the manager wakes
    poolManager = poolObject->AddComponent<PoolManager>();
    damageText = engine::GameObject::CreateTemplate("DamageText");
    damageText->AddComponent<DamageText>();
    // The "Walker" key is the same string that MakeEnemyTemplate wrote into the template's
    // PooledId above, so keep the two equal.
    poolManager->pools = {{"Walker", walker, 4, true},
                          {"DamageText", damageText, 8, false},
                          {"DeathParticle", engine::GameObject::CreateTemplate("DeathParticle"), 4, true},
                          {"NormalDeathParticle", engine::GameObject::CreateTemplate("NormalDeathParticle"), 2, true}};
    poolObject->SetActive(true);

    auto* runObject = engine::GameObject::Create("Spawner");
    // Held inactive like the pool object: the tuning flags below must be in place before the
    // component wakes and starts the run.
    runObject->SetActive(false);
    spawner = runObject->AddComponent<EnemySpawnerBody>();
    // The tests drive the field themselves: no waves, no reload of the saved run.
    spawnerprobe::TuningOf(spawner).autoStartGameOnSceneStart = false;
    spawnerprobe::TuningOf(spawner).waitForCloudPrefsSnapshotOnStartup = false;
    spawnerprobe::TuningOf(spawner).prewarmEnemyPoolsOnStartup = false;
    runObject->SetActive(true);
    worldRoot = engine::GameObject::Create("World");
    spawnerprobe::SetWorldRoot(spawner, worldRoot);

    castleObject = engine::GameObject::Create("Castle");
    castleObject->SetTag("castle");
    castleObject->transform().SetPosition({-3, 0, 0});
    // The castle stands at x = -3, so this one-unit-wide box covers x from -3.5 to -2.5. A walker
    // at the default spawn x of 2 has 4.5 units to go to its face.
    auto* wall = castleObject->AddComponent<engine::BoxCollider2D>();
    wall->size = {1, 6};
    wall->isTrigger = true;
    life = castleObject->AddComponent<LifeManager>();

    auto* archerObject = engine::GameObject::Create("Archer");
    archerObject->transform().SetPosition({-3, 1, 0});
    archer = archerObject->AddComponent<Archer>();

    gold = engine::GameObject::Create("Gold")->AddComponent<GoldManager>();
    currency = engine::GameObject::Create("Currency")->AddComponent<CurrencyManager>();
    // One charge of 100 souls.
    bank = engine::GameObject::Create("SoulBank")->AddComponent<SoulBank>();
    auto* flaskObject = engine::GameObject::Create("Flask");
    // The flask too gets its tuning before it is activated, with a single level whose capacity is
    // fixed because the dynamic capacity is off.
    flaskObject->SetActive(false);
    flask = flaskObject->AddComponent<FlaskManagerBody>();
    FlaskTuning flaskTuning;
    flaskTuning.useDynamicSoulChargeCapacity = false;
    flaskTuning.levelConfigs = {FlaskLevelConfig{}};
    flaskTuning.levelConfigs[0].sliderMaxValue = 100;
    flask->SetTuning(flaskTuning);
    flaskObject->SetActive(true);
    eternalStats = engine::GameObject::Create("EternalStats")->AddComponent<EternalStatsManager>();
    meter = engine::GameObject::Create("Meter")->AddComponent<DamageMeterManager>();
    canvas = engine::GameObject::Create("Canvas");
    canvas->SetTag("MainCanvas");
    Frame();
}

void CombatField::TearDown() {
    // Script installs a process-wide source; left in place, its values would feed the draws of the
    // next test.
    engine::Random::SetSource(nullptr);
    EngineTest::TearDown();
    engine::PrefStore::SetDefault(nullptr);
}

// The one string names the template, its pool id, its controller and its clip, while the object
// tag is "Enemy" whatever is passed in.
engine::GameObject* CombatField::MakeEnemyTemplate(const std::string& tag) {
    auto* t = engine::GameObject::CreateTemplate(tag);
    auto* id = t->AddComponent<PooledId>();
    id->tag = tag;
    auto* body = t->AddComponent<engine::Rigidbody2D>();
    body->bodyType = engine::RigidbodyType2D::Kinematic;
    auto* circle = t->AddComponent<engine::CircleCollider2D>();
    circle->radius = 0.2f;
    circle->isTrigger = true;
    t->SetTag("Enemy");
    // The enemy keeps its look on these two: facing and sorting on the renderer, flags on the animator.
    t->AddComponent<engine::SpriteRenderer>()->sortingLayerName = "layer1";
    auto controller = engine::AnimatorController::Create(tag);
    controller->AddBool("isDead").AddBool("canAttack");
    // Walk is the only state and has no transitions or clip events, so setting either flag leaves
    // the same clip running and no hit event comes from the animation.
    controller->AddState("Walk", engine::AnimationClip::Create(tag + "_Walk", 0.6f, true));
    t->AddComponent<engine::Animator>()->SetController(controller);
    auto* enemy = t->AddComponent<EnemyBody>();
    enemy->meleeExtraEngageRangeMax = 0;
    auto* bar = engine::GameObject::CreateTemplate("HealthBar");
    bar->transform().SetParent(&t->transform(), false);
    enemy->healthBar = bar->AddComponent<FloatingHealthBar>();
    return t;
}

// The world number is set before the spawn so that the enemy is built for that world. It stays on
// the spawner afterwards and holds for whatever spawns next without a new number.
EnemyBody* CombatField::SpawnAt(engine::GameObject* templ, int world, engine::Vector3 at) {
    spawnerprobe::SetWorldNumber(spawner, world);
    return EnemyBody::Of(spawner->SpawnEnemy(templ, at, true));
}

// An enemy is not targetable in the frame it spawns, so the extra frame makes it a valid target.
// That frame advances the rest of the field as well.
EnemyBody* CombatField::ReadyWalker(int world, engine::Vector3 at) {
    EnemyBody* e = SpawnAt(walker, world, at);
    Frame();
    return e;
}

// Values are used up in the order the code draws them, so list them in the order of the rolls.
// Each call replaces the source set before it.
void CombatField::Script(std::initializer_list<float> values) {
    auto r = std::make_shared<engine::ScriptedRandom>();
    r->Values(values);
    engine::Random::SetSource(r);
}

}  // namespace vtest
