// An enemy's death: what it pays, whether souls fly, the kill count, the death
// event and the presentation before it goes back to its pool.
#include <algorithm>
#include <cctype>
#include <string>

#include "app/audio/DualVolumeControl.h"
#include "app/boot/SafeRoutineRunner.h"
#include "app/data/TextTrim.h"
#include "app/pools/PoolManager.h"
#include "app/pools/PoolUtils.h"
#include "app/save/PPAdapter.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyBody.h"
#include "combat/enemy/FloatingHealthBar.h"
#include "combat/enemy/StatusIndicatorManager.h"
#include "economy/CurrencyManager.h"
#include "economy/DragonEssenceManager.h"
#include "economy/EssenceDropAggregator.h"
#include "economy/EssenceText.h"
#include "economy/FloatingDragonEssenceText.h"
#include "economy/GoldManager.h"
#include "rewards/LootBoxManager.h"
#include "engine/anim/Tween.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "flask/FlaskManager.h"
#include "state/RunRequests.h"
#include "state/RunSaves.h"
#include "state/StatLedger.h"

using engine::BigDouble;

namespace {

using MyGame::text::ContainsIgnoringCase;

// Plays a pooled effect's particle system and answers how long it runs: its
// duration plus its longest start lifetime; effects without one use the fallback.
float PlayEffectFor(engine::GameObject* effect, float fallbackSeconds) {
    auto* system = effect->GetComponent<engine::ParticleSystem>();
    if (!system) return fallbackSeconds;
    system->Play();
    // The longest lifetime is added because a particle born at the very end still has to live it
    // out: a duration of 1.5 and a longest lifetime of 0.8 give 2.3 seconds.
    return system->main.duration + system->main.startLifetime.max;
}

// Back to the pool when the object and the pool still exist.
void ReturnIfPooled(const engine::Ref<engine::GameObject>& object) {
    if (!object || !PoolManager::Instance || PoolManager::IsShuttingDown) return;
    PoolManager::Instance->ReturnToPool(object.get());
}

}  // namespace

// Pays what is due at the moment of death and turns the body into a mere picture; kill gold,
// chest, soul particles and the death event follow in HandleDeathEffectsAndCleanup.
void EnemyBody::Die() {
    // 1-2. Once, and only for a live enemy on the field.
    if (!isActiveAndEnabled() || isDead) return;
    // Set before anything else: the steps below reach other enemies, and a hit that comes back to
    // this body meanwhile is refused by ApplyDamageInternal, while a second Die returns at once.
    isDead = true;
    // 3. Burn spreads from the body.
    SpreadBurnOnDeath();
    // 4. An eternal boss takes its adds with it.
    if (isEternalBoss) KillTrackedAddsAndCleanupPhase();
    eternalPhaseActive = false;
    // 5. Icons away, animation at rest speed.
    if (indicatorManager) indicatorManager->SetTemporarilyHidden(true);
    SetAnimatorSpeed(baseAnimSpeed);
    const bool eternal = IsEternalWaveActive();
    // 6. Boss souls into the flask.
    if (isBoss && flaskManager && !eternal) {
        int souls = flaskManager->GetBossSoulRewardForCurrentWorld();
        // The routine is started on the flask manager rather than on this enemy, so it belongs to
        // an object that stays when the body goes back to its pool.
        if (souls > 0 && flaskManager->isActiveAndEnabled()) flaskManager->StartRoutine(flaskManager->AnimateAddSouls(souls));
    }
    // 7. A full flask charge for flagged enemies.
    if (grantFullFlaskChargeOnDeath && !suppressRewardsAndProgress) {
        // The enemy's own reference comes first, and the global instance stands in when it is
        // empty.
        FlaskManager* flask = flaskManager ? flaskManager.get() : FlaskManager::Instance;
        if (flask) flask->GrantFullDrawChargeReward();
    }
    // 8. Event gold.
    if (isEventEnemy && !suppressRewardsAndProgress && !suppressGoldRewardOnDeath && goldManager) {
        // This payment leaves goldDropped alone, so it comes on top of the kill gold paid later.
        // The text shows the amount AddGold reports, and nothing when that is zero.
        BigDouble paid = goldManager->AddGold(false, false, true, isPassiveEventEnemy, 1.0f);
        if (paid > BigDouble::Zero) goldManager->ShowGoldGain(paid, transform().position());
    }
    // 9. Soul shards.
    if (CurrencyManager::Instance && !suppressRewardsAndProgress) {
        // A special enemy's own amount replaces the normal reward and is not added to it. At zero
        // or below neither the currency nor the text is touched.
        int shards = isSpecialEnemy ? specialEnemyCurrencyAmount : deathSoulShardReward;
        if (shards > 0) {
            CurrencyManager::Instance->AddSoulShards(shards);
            ShowFloatingText(shards);
        }
    }
    // 10. Presentation: the body stops counting as an enemy.
    if (healthBar) healthBar->gameObject()->SetActive(false);
    StopBurnEffect();
    SetVelocity({});
    // From here the body takes no more part in collisions, and the tag change below keeps it out
    // of searches by its old tag while the death animation still runs.
    if (auto* own = OwnCollider()) own->SetEnabled(false);
    gameObject()->SetTag("Untagged");
    SetAnimatorIsDead(true);
    // 11. Splitters leave through the split.
    if (canSplit && !suppressSplitChildrenForCurrentDeath && CanSpawnSplitChildren()) {
        // SplitNow is the fallback when the sequence cannot start. Both ways return, so a
        // splitting body does not go on to the cleanup call below. One that may split but has no
        // room for children dies the normal way.
        if (!TryStartSplitSequence()) SplitNow();
        return;
    }
    HandleDeathEffectsAndCleanup();
}

// The order is rewards, soul roll, quest count, death event, presentation. The presentation comes
// last because it can despawn the body at once, and the earlier steps still read its position and
// fields.
void EnemyBody::HandleDeathEffectsAndCleanup() {
    const bool eternal = IsEternalWaveActive();
    // 1. Kill gold, once per spawn.
    if (!suppressRewardsAndProgress && !goldDropped && !suppressGoldRewardOnDeath) {
        if (!isBoss) {
            // The event test wins: an elite that is also an event enemy pays the plain factor 1,
            // while other elites and big enemies pay the multiplier.
            float k = isEventEnemy ? 1.0f : (isElite || isBigEnemy) ? static_cast<float>(BigOrEliteGoldMultiplier) : 1.0f;
            if (goldManager) goldManager->AddGold(false, false, false, false, k);
        } else if (!enemySpawner || enemySpawner->TryConsumePrestigeBossRewardTicket()) {
            // With a spawner, a boss pays only if it could use up a reward ticket; without one it
            // pays unconditionally. A refused ticket withholds the essences below as well. The
            // ticket call stands last in its condition, so normal enemies never spend one.
            if (goldManager) goldManager->AddGold(true, false, false, false, 1.0f);
            // A dragon boss from an event gives dragon essence in place of the ordinary essences,
            // not both.
            if (isDragonBoss && isEventEnemy) DropDragonEssence();
            else if (essenceDropAggregatorPrefab && CanDropBossEssenceAtCurrentWorld()) TrySpawnBossEssences();
        }
        // Set in both branches, also for a boss whose ticket was refused, so a second pass for the
        // same spawn neither pays nor asks for another ticket.
        goldDropped = true;
    }
    // 2. An elite's chest.
    if (!suppressRewardsAndProgress && !eternal && isElite && !isPortal) {
        if (eliteDropType == EliteDropType::Sandglass) {
            if (LootBoxManager::Instance) {
                LootBoxManager::Instance->SpawnLootBox(transform().position(), LootBox::LootBoxTier::Gold);
                // Registered only when there was a loot box manager to ask for the chest.
                if (enemySpawner) enemySpawner->RegisterYellowEliteRewardDrop();
            }
        } else if (eliteDropType == EliteDropType::LootBox) {
            if (LootBoxManager::Instance)
                LootBoxManager::Instance->SpawnLootBox(transform().position(), LootBox::LootBoxTier::Silver);
        }
    }
    // 3-4. Soul particles.
    bool drop = false;
    // While an event is active the drop is certain and no random number is drawn. Otherwise one
    // draw decides: with an effective chance of 0.25, draws up to 0.25 drop.
    if (!eternal && playDeathParticles) {
        if (enemySpawner && enemySpawner->IsEventActive()) drop = true;
        else
            drop = FlaskManager::CalculateEffectiveSoulParticleChance(baseDeathParticleChance, maxDeathParticleChance,
                                                                      std::nullopt) >=
                   engine::Random::value();
    }
    int particles = GetDeathParticleCount(drop);
    // 5. The kill counts for the quests.
    if (!suppressRewardsAndProgress && CurrencyManager::Instance) CurrencyManager::Instance->EnemyDefeated();
    // 6. The death event first, then the chosen presentation.
    RaiseEnemyDeathOnce();
    // Kept in a member because the two sequences read it only after their first wait. The count is
    // rolled once, so whichever way the body leaves, it shows the same number.
    pendingDeathParticles_ = particles;
    bool started = false;
    // A boss with its own sequence switched off is not finished here: the next test can still give
    // it the animated death if it is an elite, an event enemy or flagged for it.
    if (isBoss && useBossDeathSequence) started = TryStart(BossDeathSequence());
    else if (isElite || isEventEnemy || useDeathAnimationSequence) started = TryStart(AnimatedDeathSequence());
    else {
        ImmediateDeath(particles);
        return;
    }
    if (!started) {
        // When no sequence could be started, the souls still fly and the body leaves at once, as
        // nothing else would take it off the field.
        SpawnDeathParticles(particles);
        Despawn();
    }
}

int EnemyBody::GetDeathParticleCount(bool drop) const {
    if (!drop) return 0;
    // The clamp keeps the sum usable as a chance. At zero no draw is made; at 0.3, draws up to 0.3
    // give two particles and the rest give one.
    const float bloom = std::clamp(StatLedger::Game().Sum(Stat::SoulBloom, SourceKind::EternalStats), 0.0f, 1.0f);
    return bloom > 0.0f && bloom >= engine::Random::value() ? 2 : 1;
}

bool EnemyBody::CanDropBossEssenceAtCurrentWorld() const {
    int world = enemySpawner ? enemySpawner->WorldNumber() : SavedWorldNumber();
    // Without a spawner the saved number stands in, and anything below 1 counts as world 1.
    return std::max(1, world) >= FirstBossEssenceDropWorldNumber;
}

engine::Routine EnemyBody::BossDeathSequence() {
    // The souls appear as the fade begins, three seconds in. With the fade of one second the body
    // is gone after about four.
    co_await engine::WaitForSeconds(3.0f);
    SpawnDeathParticles(pendingDeathParticles_);
    co_await FadeOut(1.0f, 1.0f);
    Despawn();
}

engine::Routine EnemyBody::AnimatedDeathSequence() {
    // The same steps as for the boss but shorter: one second of animation and a fade of 0.6, about
    // 1.6 seconds in all.
    co_await engine::WaitForSeconds(1.0f);
    SpawnDeathParticles(pendingDeathParticles_);
    co_await FadeOut(0.6f, 0.3f);
    Despawn();
}

void EnemyBody::ImmediateDeath(int particleCount) {
    // Particles and effect are placed at the body's position, so both must come before Despawn.
    SpawnDeathParticles(particleCount);
    if (playDeathParticles && !canSplit) PlayDeathEffect();
    Despawn();
}

void EnemyBody::PlayDeathEffect() {
    std::string_view tag = NormalDeathTag;
    // Lightning is tested first, so it wins over a frozen body. The name is the one
    // ApplyDamageInternal stored for the last hit with positive damage; any name containing the
    // word matches, in upper or lower case.
    if (ContainsIgnoringCase(lastDamageSourceId, "lightning")) tag = LightningDeathTag;
    else if (HasFrozenDeathCrowdControl()) tag = FrozenDeathTag;
    lastDeathEffectTag = SpawnDeathEffect(tag);
}

void EnemyBody::SpawnDeathParticles(int count) {
    if (count < 1) return;
    for (int i = 0; i < count; ++i) {
        engine::Vector3 at = transform().position();
        // A single particle rises exactly from the body. Several are spread by up to 0.12 sideways
        // and 0.06 up or down, so they do not lie on top of each other.
        if (count != 1) {
            at.x += engine::Random::Range(-0.12f, 0.12f);
            at.y += engine::Random::Range(-0.06f, 0.06f);
        }
        // Only particles the pool really gave are counted.
        if (SpawnSoulParticle(at)) ++soulParticlesSpawned;
    }
}

void EnemyBody::TrySpawnBossEssences() {
    if (IsEternalWaveActive() || !essenceDropAggregatorPrefab) return;
    engine::GameObject* drop = SpawnEssenceDrop(transform().position());
    if (!drop) return;
    auto* aggregator = drop->GetComponent<EssenceDropAggregator>();
    // A drop without its aggregator could not run, so it is handed back instead of being left on
    // the field.
    if (!aggregator) {
        DespawnOrDestroy(drop);
        return;
    }
    EnemyBody::ResolveSharedReferences();
    // The amount, text and canvas are filled in before Activate, so the drop starts with its
    // values in place.
    aggregator->totalEssences = essenceCount;
    aggregator->essenceText = SharedEssenceText();
    aggregator->mainCanvas = mainCanvas;
    aggregator->Activate();
}

void EnemyBody::DropDragonEssence() {
    if (DragonEssenceManager::Instance) DragonEssenceManager::Instance->Add(dragonEssenceReward);
    ShowDragonEssenceText(dragonEssenceReward);
}

// --- pooled death effects ------------------------------------------------------------

engine::Routine EnemyBody::FadeOut(float spriteSeconds, float /*shadowSeconds*/) {
    if (auto* sprite = GetComponent<engine::SpriteRenderer>()) {
        // The tween can outlast the sprite, so both callbacks go through this reference and do
        // nothing once it is empty.
        engine::Ref<engine::SpriteRenderer> target(sprite);
        engine::Tween::To([target] { return target ? target->color.a : 0.0f; },
                          [target](float a) {
                              if (target) target->color.a = a;
                          },
                          0.0f, spriteSeconds)
            .SetEase(engine::Ease::Linear)
            .SetTarget(this);
    }
    // Waits as long as the tween runs. A body without a sprite waits just as long, so the timing
    // of the death does not depend on it.
    co_await engine::WaitForSeconds(std::max(spriteSeconds, 0.0f));
    // The caller pools the body next: it comes back opaque.
    if (auto* sprite = GetComponent<engine::SpriteRenderer>()) sprite->color.a = 1.0f;
}

std::string_view EnemyBody::SpawnDeathEffect(std::string_view tag) {
    PoolManager* pools = PoolManager::Instance;
    if (!pools) return {};
    // A tag without a pool falls back to the normal effect, and the caller gets the tag that was
    // really used.
    const std::string_view used = pools->HasPool(tag) ? tag : std::string_view(NormalDeathTag);
    // The glow is only for the eye: a headless step leaves it out where its pool would
    // surely have given one, and the sound below (with its pitch draw) plays as if it had.
    if (!engine::Engine::headlessStep() || !pools->NeverRunsDry(used)) {
        // A pool that can run dry is asked even in a headless step, because an empty answer also
        // skips the sound and returns an empty tag. Leaving the call out would change both.
        engine::GameObject* effect = pools->SpawnFromPool(used, transform().position(), 0.0f);
        if (!effect) return {};
        ApplyEnemySortingTo(effect);
        // Back to its pool on its own timer, whatever the enemy does next.
        SafeRoutineRunner::Delay(PlayEffectFor(effect, deathEffectSeconds), &ReturnIfPooled,
                                 engine::Ref<engine::GameObject>(effect), false);
    }
    if (DualVolumeControl* sound = soundPlayer ? soundPlayer.get() : DualVolumeControl::Instance)
        sound->PlayDeathEffectSound();
    return used;
}

bool EnemyBody::SpawnSoulParticle(engine::Vector3 at) {
    PoolManager* pools = PoolManager::Instance;
    if (!pools) return false;
    // An empty pool just means one soul fewer; the caller sees false and does not count it.
    engine::GameObject* particle = pools->SpawnFromPool("DeathParticle", at, 0.0f);
    if (!particle) return false;
    ApplyEnemySortingTo(particle);
    // Real time: the particles finish their flight even while the game is paused.
    SafeRoutineRunner::Delay(PlayEffectFor(particle, soulParticleSeconds), &ReturnIfPooled,
                             engine::Ref<engine::GameObject>(particle), true);
    return true;
}

// Puts the effect's "Spheres" child on the enemy's sorting layer and order. An effect without that
// child, or without a renderer on it, keeps its own settings.
void EnemyBody::ApplyEnemySortingTo(engine::GameObject* effect) const {
    engine::Transform* spheres = effect->transform().Find("Spheres");
    if (!spheres) return;
    auto* target = spheres->gameObject()->GetComponent<engine::Renderer2D>();
    if (!target) return;
    // The live sprite is preferred because it holds the values in use now; the enemy's own
    // accessors fill in when there is no sprite.
    if (const auto* own = GetComponent<engine::SpriteRenderer>()) {
        target->sortingLayerName = own->sortingLayerName;
        target->sortingOrder = own->sortingOrder;
    } else {
        target->sortingLayerName = std::string(SortingLayerName());
        target->sortingOrder = SortingOrder();
    }
}

engine::GameObject* EnemyBody::SpawnEssenceDrop(engine::Vector3 at) {
    if (!essenceDropAggregatorPrefab) return nullptr;
    return PoolUtils::Spawn(essenceDropAggregatorPrefab.get(), at, 0.0f);
}

void EnemyBody::DespawnOrDestroy(engine::GameObject* object) { PoolUtils::DespawnOrDestroy(object); }

void EnemyBody::ShowFloatingText(int amount) {
    if (!floatingTextPrefab) return;
    if (!mainCanvas) mainCanvas = engine::GameObject::FindWithTag("MainCanvas");
    if (!mainCanvas) return;
    engine::GameObject* text = PoolUtils::SpawnUI(floatingTextPrefab.get(), &mainCanvas->transform(), false);
    if (!text) return;
    if (auto* label = text->GetComponent<engine::Label>()) {
        std::string text = "+";
        text += std::to_string(amount);
        label->SetText(std::move(text));
        label->color = engine::Color{0, 0, 1, 1};
    }
    auto* rect = text->GetComponent<engine::RectTransform>();
    if (!rect) {
        // A text without a rect can be neither placed nor animated, and only the end of the
        // animation would give it back, so it goes back here.
        DespawnOrDestroy(text);
        return;
    }
    engine::Vector3 world = transform().position();
    engine::Vector3 screen = world;
    if (engine::Camera* camera = engine::Camera::main()) screen = camera->WorldToScreenPoint(world);
    engine::Vector2 local;
    if (auto* canvasRect = mainCanvas->GetComponent<engine::RectTransform>();
        canvasRect && canvasRect->ScreenPointToLocalPoint({screen.x, screen.y}, local))
        rect->anchoredPosition = local;
    // The text may be gone before the second is over, so the end of the tween checks this
    // reference before handing it back.
    engine::Ref<engine::GameObject> done(text);
    // The target is worked out from the current position, so the placement above has to come
    // first: a text placed at y 100 rises to 130, fast at first and then slowing.
    engine::Tweens::AnchorPosY(*rect, rect->anchoredPosition.y + 30, 1.0f)
        .SetEase(engine::Ease::OutCubic)
        .OnComplete([done] {
            if (done) DespawnOrDestroy(done.get());
        });
}

void EnemyBody::ShowDragonEssenceText(int amount) {
    PoolManager* pools = PoolManager::Instance;
    // Without a pool for this text nothing is shown, and the essence already added stays.
    if (!pools || !pools->HasPool(FloatingDragonEssenceText::PoolTag)) return;
    if (!mainCanvas) mainCanvas = engine::GameObject::FindWithTag("MainCanvas");
    if (!mainCanvas) return;
    auto* text = pools->SpawnUI<FloatingDragonEssenceText>(FloatingDragonEssenceText::PoolTag, &mainCanvas->transform(), false);
    if (!text) return;
    // Lifted by 0.6 in world units before the conversion, so the text starts above the body's
    // position.
    engine::Vector3 world = transform().position() + engine::Vector3{0, 0.6f, 0};
    engine::Vector3 screen = world;
    if (engine::Camera* camera = engine::Camera::main()) screen = camera->WorldToScreenPoint(world);
    engine::Vector2 local;
    auto* rect = text->rectTransform();
    if (auto* canvasRect = mainCanvas->GetComponent<engine::RectTransform>();
        rect && canvasRect && canvasRect->ScreenPointToLocalPoint({screen.x, screen.y}, local))
        rect->anchoredPosition = local;
    text->Init(amount);
}

int EnemyBody::SavedWorldNumber() {
    // A bad save must not overflow the reward maths.
    return RunSaves::SavedWorldNumber();
}
