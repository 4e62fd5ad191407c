// Walking to the castle, standing to strike, the attack timer, facing, draw order
// and the castle contacts, all on the enemy's physics steps and frames.
#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_map>

#include "app/pools/PoolManager.h"
#include "combat/archer/Archer.h"
#include "combat/enemy/EnemyBody.h"
#include "combat/enemy/FloatingHealthBar.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/anim/Tweens.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "eternal/EternalRunModifierService.h"
#include "pets/passives/PetPassiveRuntime.h"
#include "state/RunRequests.h"
#include "state/StatLedger.h"
#include "spells/SpellManager.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// Last play time of the spawn sound per enemy kind, for the shared throttle.
std::unordered_map<std::string, float>& SpawnSoundTimes() {
    static std::unordered_map<std::string, float> m;
    return m;
}

std::string KindKey(const std::string& name) {
    static const std::string clone = "(Clone)";
    std::string key = name;
    for (auto pos = key.find(clone); pos != std::string::npos; pos = key.find(clone)) key.erase(pos, clone.size());
    return key;
}

// The enrage sets its own playback speed; a snare froze the animation on purpose.
bool AnimatorSpeedLocked(const EnemyBody& e) {
    return e.isSnaredOrStunned || (e.isBoss && e.eternalEnrageActive && EnemyBody::IsEternalWaveActive());
}

// The run modifier's and the skill tree's share of the walking speed. The whole crowd
// reads the same two ledger terms every step: derived again only when the ledger moves
// (its version is never reused, not even by a fresh world).
float CrowdSpeedFactor() {
    static uint64_t seenVersion = 0;
    static float factor = 1.0f;
    EternalRunModifierService::GetSelectedModifierId();  // states its rows when the choice moved
    const uint64_t version = StatLedger::Game().Version();
    if (version != seenVersion) {
        factor = std::max(0.01f, EternalRunModifierService::GetEnemyMoveSpeedMultiplier()) * EnemyBody::GlobalSpeedMul();
        seenVersion = StatLedger::Game().Version();
    }
    return factor;
}

}  // namespace

// --- speed -------------------------------------------------------------------------

float EnemyBody::GlobalSpeedMul() {
    return std::max(0.0f, 1.0f + StatLedger::Game().Sum(Stat::EnemySpeedBonus, SourceKind::SkillTree));
}

void EnemyBody::SetSpawnMoveSpeedMultiplier(float value) {
    spawnMoveSpeedMultiplier = isBoss ? 1.0f : std::max(0.01f, value);
    RecalculateSpeed();
}

void EnemyBody::MultiplySpawnMoveSpeedMultiplier(float value) {
    if (isBoss) return;
    spawnMoveSpeedMultiplier = std::max(0.01f, std::max(0.01f, value) * spawnMoveSpeedMultiplier);
    RecalculateSpeed();
}

void EnemyBody::SetCrowdPressureSpeedMultipliers(float move, float animation) {
    if (isBoss) {
        crowdPressureMoveSpeedMultiplier = crowdPressureAnimationSpeedMultiplier = 1.0f;
    } else {
        crowdPressureMoveSpeedMultiplier = std::max(0.01f, move);
        crowdPressureAnimationSpeedMultiplier = std::max(0.01f, animation);
    }
    RecalculateSpeed();
}

void EnemyBody::RecalculateSpeed() {
    float base = isBoss ? bossSpeed : _baseSpeed;
    bool plain = !isBoss && !isElite && !isSpecialEnemy && !isEventEnemy && !canSplit;
    if (plain && enemySpawner) {
        int wave = enemySpawner->WaveInWorld();
        if (wave < 4 || (wave == 4 && enemySpawner->WorldNumber() <= 10)) base *= 1.5f;
    }
    speed = base * (isBoss ? 1.0f : spawnMoveSpeedMultiplier);
    visualSpawnMoveSpeedMultiplier = isBoss ? 1.0f : spawnMoveSpeedMultiplier * crowdPressureAnimationSpeedMultiplier;
}

float EnemyBody::GetMovementSpeedMultiplier() const {
    // The debuff counts only until its end, also between the steps that clear it.
    bool frozen = freezingDebuffActive && engine::Time::time() < freezingArrowSlowUntil;
    float freezing = frozen ? engine::Mathf::Clamp01(freezingArrowSlowMultiplier) : 1.0f;
    return CrowdSpeedFactor() * movementSlowMultiplier * freezing;
}

float EnemyBody::GetEnemyAttackSpeedMultiplier() const {
    const SpellManager* spells = SpellManager::Instance;
    if (!spells) return 1.0f;
    // The manager derives it from the ledger alone, and every standing enemy asks each
    // step: asked again only once the ledger moved or another manager took over.
    static int askedOf = 0;
    static uint64_t askedAt = 0;
    static float answer = 1.0f;
    const uint64_t version = StatLedger::Game().Version();
    if (spells->GetInstanceID() != askedOf || version != askedAt) {
        answer = spells->GetEnemyAttackSpeedMultiplier();
        askedOf = spells->GetInstanceID();
        askedAt = version;
    }
    return answer;
}

// --- body ------------------------------------------------------------------------------

Vector2 EnemyBody::Velocity() const {
    if (auto* body = Body()) return body->velocity;
    return velocity_;
}

void EnemyBody::SetVelocity(Vector2 v) {
    velocity_ = v;
    if (auto* body = Body()) {
        body->velocity = v;
        body->angularVelocity = 0;
    }
}

Vector3 EnemyBody::CastlePosition() const {
    return castleTransform ? castleTransform->transform().position() : Vector3{};
}

// --- per step ---------------------------------------------------------------------

void EnemyBody::FixedUpdate() { PhysicsStep(engine::Time::fixedDeltaTime()); }

void EnemyBody::PhysicsStep(float dt) {
    AdvanceMovementSlow();
    if (isSnaredOrStunned) {
        SetVelocity({});
        return;
    }
    if (!canMove) {
        SetVelocity({});
        if (!isElite) SetStandingAnimatorSpeed();
        return;
    }
    if (isKnockbackActive) {
        SetVelocity(knockbackVelocity);
        return;
    }
    if (isPassiveEventEnemy) {
        StepPassiveEventPatrol();
        return;
    }
    if (isMovingToPosition) {
        SetVelocity({});
        if (!isElite) SetWalkAnimatorSpeed(true);
        return;
    }
    if (isSpecialEnemy) {
        StepSpecialEnemyFlee();
        return;
    }
    if (isSpawning) {
        SetVelocity(spawnVelocity);
        spawnTimer += dt;
        if (spawnTimer >= spawnDuration) {
            isSpawning = false;
            SetVelocity({});
            transform().SetLocalRotationZ(0);
        }
        return;
    }
    // The animator, found once for the step's reads and writes below.
    engine::Animator* animator = Anim();
    if (animator && AnimatorIsDead(*animator)) {
        SetVelocity({});
        return;
    }
    if (isSuicideRunner) {
        MoveTowardsCastle();
        return;
    }
    if (canAttack) {
        if (!isRanged && !IsWithinMeleeDistance()) {
            ExitAttackState();
            MeleeRule();
        } else {
            SetVelocity({});
            if (!isElite) SetStandingAnimatorSpeed(animator);
            AttackIfDue();
        }
        if (isElite) UpdateEliteRage();
        return;
    }
    if (isRanged) RangedApproach();
    else MeleeRule();
    if (isElite) UpdateEliteRage();
}

void EnemyBody::AttackIfDue() {
    float now = engine::Time::time();
    if (now < nextAttackTime) return;
    if (isRanged) PerformRangedAttack();
    float multiplier = engine::Mathf::Clamp(GetEnemyAttackSpeedMultiplier(), 0.01f, 1.0f);
    nextAttackTime = now + std::max(0.01f, attackRate) / multiplier;
}

void EnemyBody::MoveTowardsCastle() {
    if (!castleTransform) return;
    engine::Rigidbody2D* body = Body();
    if (!body) return;
    Vector3 target = CastlePosition();
    if (isBoss) target.y += 0.42f;
    Vector3 here = transform().position();
    Vector2 direction = Vector2{target.x - here.x, target.y - here.y}.Normalized();
    SetWalkAnimatorSpeed(true);
    float crowd = isBoss ? 1.0f : std::max(0.01f, crowdPressureMoveSpeedMultiplier);
    // As SetVelocity does, with the body found once: every walker comes here each step.
    const Vector2 v = direction * (speed * GetMovementSpeedMultiplier() * crowd);
    velocity_ = v;
    body->velocity = v;
    body->angularVelocity = 0;
    if (direction.x > 0) SetFacing(true);
    else if (direction.x < 0) SetFacing(false);
}

inline engine::Collider2D* EnemyBody::FirstCollider(const engine::GameObject* object, KeptCollider& kept) {
    engine::Collider2D* c = kept.collider.get();
    if (object && kept.object == object && c && !c->IsDestroyed()) [[likely]] return c;
    c = object ? object->GetComponent<engine::Collider2D>() : nullptr;
    kept.object = object;
    kept.collider = c;
    return c;
}

bool EnemyBody::IsWithinMeleeDistance() const {
    if (isRanged || isDead) return false;
    if (isSpecialEnemy && ignoreCastleForGraceTime) return false;
    engine::Collider2D* own = FirstCollider(gameObject(), ownCollider_);
    engine::Collider2D* castle = FirstCollider(castleTransform.get(), castleCollider_);
    if (!own || !castle) return false;
    if (meleeReachKnown_ && MeleeReachKeyHolds(*own, *castle, meleeExtraEngageRange)) return meleeReachAnswer_;
    // Only a reach held is kept: a walker out of reach moves at every step, so its key
    // would never hold, and building it cost as much as the answer.
    meleeReachAnswer_ = own->IsWithin(*castle, meleeExtraEngageRange);
    meleeReachKnown_ = meleeReachAnswer_;
    if (meleeReachKnown_) meleeReachKey_ = MeleeReachKeyOf(*own, *castle, meleeExtraEngageRange);
    return meleeReachAnswer_;
}

// The kept key read in place, the stamps first (a walker's moves at every step), then
// the shapes bit for bit, one setting at a time: the same answer as building the key
// afresh and comparing it whole, at a fraction of the cost for the crowd standing at
// the wall, which asks at every step.
bool EnemyBody::MeleeReachKeyHolds(const engine::Collider2D& own, const engine::Collider2D& castle, float reach) const {
    const MeleeReachKey& k = meleeReachKey_;
    if (k.own != &own || k.castle != &castle || k.ownStamp != own.transform().WorldChangeStamp() ||
        k.castleStamp != castle.transform().WorldChangeStamp())
        return false;
    const auto a = own.ShapeInputs(), b = castle.ShapeInputs();
    const std::array<float, 12>& s = k.shapes;
    const auto same = [](float x, float y) { return std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(y); };
    return same(s[10], reach) && same(s[0], own.offset.x) && same(s[1], own.offset.y) && same(s[2], a[0]) &&
           same(s[3], a[1]) && same(s[4], a[2]) && same(s[5], castle.offset.x) && same(s[6], castle.offset.y) &&
           same(s[7], b[0]) && same(s[8], b[1]) && same(s[9], b[2]);
}

EnemyBody::MeleeReachKey EnemyBody::MeleeReachKeyOf(const engine::Collider2D& own, const engine::Collider2D& castle,
                                                    float reach) {
    static_assert(sizeof(MeleeReachKey) == 2 * sizeof(void*) + 2 * sizeof(uint64_t) + 12 * sizeof(float),
                  "no padding in the key");
    const auto a = own.ShapeInputs(), b = castle.ShapeInputs();
    MeleeReachKey key;
    key.own = &own;
    key.castle = &castle;
    // A shape moves with its transform or any parent; the stamps say whether any did.
    key.ownStamp = own.transform().WorldChangeStamp();
    key.castleStamp = castle.transform().WorldChangeStamp();
    key.shapes = {own.offset.x, own.offset.y, a[0], a[1], a[2], castle.offset.x, castle.offset.y, b[0], b[1], b[2], reach, 0};
    return key;
}

void EnemyBody::MeleeRule() {
    if (IsWithinMeleeDistance()) EnterAttackState();
    else MoveTowardsCastle();
}

void EnemyBody::RangedApproach() {
    Archer* a = archer.get();
    if (!a) {
        MoveTowardsCastle();
        return;
    }
    Vector3 centre = a->transform().position() + a->rangeOffset;
    Vector3 d = transform().position() - centre;
    d.y /= a->yScale;
    float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (distance > a->ArcherRange()) {
        isMovingToAttackPosition = false;
        canAttack = false;
        MoveTowardsCastle();
        return;
    }
    if (!isMovingToAttackPosition) {
        isMovingToAttackPosition = true;
        targetAttackDistance = (1.0f - engine::Random::Range(0.01f, 0.25f)) * a->ArcherRange();
    }
    if (distance > targetAttackDistance) {
        MoveTowardsCastle();
        return;
    }
    SetVelocity({});
    EnterAttackState();
    AttackIfDue();
    isMovingToAttackPosition = false;
}

void EnemyBody::EnterAttackState() {
    canAttack = true;
    SetVelocity({});
    SetAnimatorCanAttack(true);
}

void EnemyBody::ExitAttackState() {
    canAttack = false;
    SetAnimatorCanAttack(false);
}

void EnemyBody::SetWalkAnimatorSpeed(bool withCrowdPressure) {
    if (AnimatorSpeedLocked(*this)) return;
    if (isBoss) {
        SetAnimatorSpeed(baseAnimSpeed);
        return;
    }
    float factor = withCrowdPressure ? visualSpawnMoveSpeedMultiplier : spawnMoveSpeedMultiplier;
    SetAnimatorSpeed(std::max(0.01f, factor) * baseAnimSpeed);
}

void EnemyBody::SetStandingAnimatorSpeed() { SetStandingAnimatorSpeed(Anim()); }

void EnemyBody::SetStandingAnimatorSpeed(engine::Animator* animator) {
    if (AnimatorSpeedLocked(*this)) return;
    float factor = canAttack ? engine::Mathf::Clamp(GetEnemyAttackSpeedMultiplier(), 0.01f, 1.0f) : 1.0f;
    if (animator) animator->speed = factor * baseAnimSpeed;
}

void EnemyBody::UpdateEliteRage() {
    float r = 0;
    if (eliteHealth > engine::BigDouble::Zero) r = engine::Mathf::Clamp01((currentHealth / eliteHealth).ToFloat());
    if (canAttack) SetAnimatorSpeed(engine::Mathf::Clamp(GetEnemyAttackSpeedMultiplier(), 0.01f, 1.0f) * (1.0f + r) * baseAnimSpeed);
    else SetAnimatorSpeed(std::max(0.01f, visualSpawnMoveSpeedMultiplier) * baseAnimSpeed);
    attackRate = baseAttackRate / (1.0f + r);
    Vector3 target = minScale + (maxScale - minScale) * r;
    if (transform().localScale().x < 0) target.x = -target.x;
    Vector3 diff = target - currentTargetScale;
    if (diff.x * diff.x + diff.y * diff.y + diff.z * diff.z > 0.0001f) {
        currentTargetScale = target;
        StartEliteScalePulse(target);
    }
}

void EnemyBody::StartEliteScalePulse(Vector3 target) {
    engine::Tween::Kill(this);
    auto* t = &transform();
    auto scaleTo = [this, t](Vector3 to, float seconds, engine::Ease ease) {
        return engine::Tweens::Scale(*t, to, seconds).SetEase(ease).SetTarget(this);
    };
    auto seq = engine::Sequence::Create();
    seq.Append(scaleTo(target * 0.75f, 0.06f, engine::Ease::OutQuad))
        .Append(scaleTo(target * 1.1f, 0.1f, engine::Ease::OutQuad))
        .Append(scaleTo(target, 0.14f, engine::Ease::InOutSine));
    seq.SetTarget(this);
}

// --- facing, draw order, sorting zones -----------------------------------------------

void EnemyBody::SetFacing(bool right) {
    facingRight = right;
    SetFlipX(spriteFacesRightWhenFlipXFalse ? !right : right);
    // The flip faces the sprite; the scale is only kept positive. A positive one is
    // left alone: every walker faces each step, and a write marks the body moved.
    Vector3 s = transform().localScale();
    if (!std::signbit(s.x)) return;
    s.x = std::fabs(s.x);
    transform().SetLocalScale(s);
}

void EnemyBody::FaceTowardsCastleOnSpawn() {
    SetFacing(initiallyFacingRight);
    if (!castleTransform) return;
    float dx = CastlePosition().x - transform().position().x;
    if (std::fabs(dx) > 0.0001f) SetFacing(dx > 0);
}

void EnemyBody::Update() {
    // Draw order is for the eye only; the headless step draws nothing.
    if (!engine::Engine::headlessStep()) UpdateDrawOrder();
    UpdateBossRegeneration();
    if (isSpawning) transform().SetLocalRotationZ(transform().localRotationZ() + 360.0f * engine::Time::deltaTime());
}

// The sprite's bottom edge this frame sets the order: lower on screen draws in front.
void EnemyBody::UpdateDrawOrder() {
    engine::SpriteRenderer* sprite = Sprite();
    if (!sprite) return;
    const float bottom = sprite->sprite ? sprite->bounds().yMin() : transform().position().y;
    sprite->sortingOrder = -static_cast<int>(bottom * 100.0f);
}

void EnemyBody::SetSortingLayer(std::string_view layerName) {
    // In place: the zone enters and exits of a crowd set these names often, and
    // "LayerFrontCollider" is too long for a string's own buffer.
    if (engine::SpriteRenderer* sprite = Sprite(); sprite && sprite->sortingLayerName != layerName)
        sprite->sortingLayerName.assign(layerName);
}

std::string_view EnemyBody::SortingLayerName() const {
    engine::SpriteRenderer* sprite = Sprite();
    return sprite ? std::string_view(sprite->sortingLayerName) : std::string_view("layer1");
}

int EnemyBody::SortingOrder() const {
    engine::SpriteRenderer* sprite = Sprite();
    return sprite ? sprite->sortingOrder : 0;
}

namespace {
template <class T>
__attribute__((noinline)) T* FindOwn(const engine::Component& owner, T*& component, uint32_t& removals) {
    removals = owner.gameObject()->componentRemovals();
    component = owner.GetComponent<T>();
    return component;
}
}  // namespace

// The kept answer inline, the search out of line: a walker asks for its body, animator
// and sprite several times a step, and the search's frame made each ask a full call.
template <class T>
inline T* EnemyBody::KeptOwn<T>::Get(const engine::Component& owner) {
    if (component && removals == owner.gameObject()->componentRemovals() && !component->IsDestroyed()) [[likely]]
        return component;
    return FindOwn(owner, component, removals);
}

engine::SpriteRenderer* EnemyBody::Sprite() const { return sprite_.Get(*this); }

engine::Animator* EnemyBody::Anim() const { return animator_.Get(*this); }

engine::Rigidbody2D* EnemyBody::Body() const { return body_.Get(*this); }

engine::Collider2D* EnemyBody::OwnCollider() const { return collider_.Get(*this); }

engine::AudioSource* EnemyBody::SpawnSoundSource() const {
    const engine::GameObject* object = gameObject();
    KeptSource& kept = audio_;
    if (!kept.looked || kept.removals != object->componentRemovals() || kept.count != object->components().size() ||
        (kept.source && kept.source->IsDestroyed())) {
        kept.source = GetComponent<engine::AudioSource>();
        kept.removals = object->componentRemovals();
        kept.count = object->components().size();
        kept.looked = true;
    }
    return kept.source;
}

void EnemyBody::ResolveAnimatorIds(const engine::Animator& a) const {
    // Holding the controller keeps its address from naming another one later.
    if (animatorIdsFor_ == a.controller()) return;
    animatorIdsFor_ = a.controller();
    isDeadId_ = a.ParameterId("isDead");
    canAttackId_ = a.ParameterId("canAttack");
}

float EnemyBody::AnimatorSpeed() const {
    engine::Animator* a = Anim();
    return a ? a->speed : 1.0f;
}

void EnemyBody::SetAnimatorSpeed(float speed) {
    if (engine::Animator* a = Anim()) a->speed = speed;
}

bool EnemyBody::AnimatorIsDead() const {
    engine::Animator* a = Anim();
    return a && AnimatorIsDead(*a);
}

bool EnemyBody::AnimatorIsDead(const engine::Animator& a) const {
    ResolveAnimatorIds(a);
    return a.GetBool(isDeadId_);
}

bool EnemyBody::AnimatorCanAttack() const {
    engine::Animator* a = Anim();
    if (!a) return false;
    ResolveAnimatorIds(*a);
    return a->GetBool(canAttackId_);
}

namespace {
// By index when the controller holds the bool, as the name would find it; otherwise
// by name, which warns as it always has.
void SetAnimatorBool(engine::Animator& a, int id, std::string_view name, bool value) {
    const std::shared_ptr<const engine::AnimatorController>& controller = a.controller();
    if (controller && id >= 0 && static_cast<size_t>(id) < controller->parameters().size() &&
        controller->parameters()[static_cast<size_t>(id)].type == engine::AnimatorParameterType::Bool)
        a.SetBool(id, value);
    else
        a.SetBool(name, value);
}
}  // namespace

void EnemyBody::SetAnimatorIsDead(bool value) {
    engine::Animator* a = Anim();
    if (!a) return;
    ResolveAnimatorIds(*a);
    SetAnimatorBool(*a, isDeadId_, "isDead", value);
}

void EnemyBody::SetAnimatorCanAttack(bool value) {
    engine::Animator* a = Anim();
    if (!a) return;
    ResolveAnimatorIds(*a);
    SetAnimatorBool(*a, canAttackId_, "canAttack", value);
}

void EnemyBody::SetFlipX(bool value) {
    if (engine::SpriteRenderer* sprite = Sprite()) sprite->flipX = value;
}

void EnemyBody::StopMovementEvent() {
    canMove = false;
    SetVelocity({});
}

void EnemyBody::ResumeMovementEvent() { canMove = true; }

void EnemyBody::MeleeHitEvent() {
    float now = engine::Time::time();
    if (now < nextMeleeDamageTime) return;
    float multiplier = engine::Mathf::Clamp(GetEnemyAttackSpeedMultiplier(), 0.01f, 1.0f);
    float interval = std::max(0.01f, std::max(0.01f, attackRate) / multiplier / static_cast<float>(std::max(1, meleeHitsPerAttackCycle)));
    nextMeleeDamageTime = now + interval;
    ++meleeHitsDealt;
}

bool EnemyBody::OnAnimationEvent(std::string_view method, std::string_view argument) {
    if (method == "StopMovementEvent") StopMovementEvent();
    else if (method == "ResumeMovementEvent") ResumeMovementEvent();
    else if (method == "SetSortingLayer") SetSortingLayer(argument);
    else if (method == "Hit" || method == "HitEvent" || method == "DealDamage") DealDamage();
    else if (method == "stomp") PlayDragonStompSound();
    else if (method == "DragonAttackSound") PlayDragonAttackSound();
    else if (method == "DragonDead") PlayDragonDeadSound();
    else if (method == "BossDead") PlayBossDeathSound();
    else return false;
    return true;
}

// --- contacts ----------------------------------------------------------------------

bool EnemyBody::IsCastleCollider(engine::Collider2D* other) const {
    return other && other->gameObject() && other->gameObject()->CompareTag("castle");
}

void EnemyBody::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other || !other->gameObject()) return;
    const std::string& tag = other->gameObject()->tag();
    // A sorting zone's stays do nothing (OnTriggerStay2D): the physics passes them by.
    if (tag == "FrontCollider") {
        ++frontColliderCount;
        SetSortingLayer("LayerFrontCollider");
        engine::Physics2D::QuietStaysOfThisEnter();
        return;
    }
    if (tag == "BackCollider") {
        ++backColliderCount;
        if (frontColliderCount == 0) SetSortingLayer("LayerBackCollider");
        engine::Physics2D::QuietStaysOfThisEnter();
        return;
    }
    if (!IsCastleCollider(other) || isPassiveEventEnemy) return;
    // An attacking non-runner's stays do nothing (OnTriggerStay2D): the physics passes them by.
    if (!isSuicideRunner)
        if (auto* own = GetComponent<engine::Collider2D>()) own->QuietStaysWhile(&canAttack);
    if (isSpecialEnemy && ignoreCastleForGraceTime) return;
    if (isDead) return;
    if (isSuicideRunner) {
        if (!isSoaked) Explode();
    } else if (!isSoaked && !isSnaredOrStunned) {
        EnterAttackState();
    }
    if (isSpecialEnemy) StopMovementEvent();
}

void EnemyBody::OnTriggerStay2D(engine::Collider2D* other) {
    if (!IsCastleCollider(other) || isPassiveEventEnemy) return;
    if (isDead || (isSpecialEnemy && ignoreCastleForGraceTime) || isSoaked || isSnaredOrStunned) return;
    if (isSuicideRunner) Explode();
    else if (!canAttack) EnterAttackState();
}

void EnemyBody::OnTriggerExit2D(engine::Collider2D* other) {
    if (!other || !other->gameObject()) return;
    const std::string& tag = other->gameObject()->tag();
    if (tag == "FrontCollider") {
        frontColliderCount = std::max(0, frontColliderCount - 1);
        if (frontColliderCount == 0) SetSortingLayer(backColliderCount > 0 ? "LayerBackCollider" : "layer1");
        return;
    }
    if (tag == "BackCollider") {
        backColliderCount = std::max(0, backColliderCount - 1);
        if (backColliderCount == 0 && frontColliderCount == 0) SetSortingLayer("layer1");
        return;
    }
    if (!IsCastleCollider(other) || isPassiveEventEnemy) return;
    if (!isDead) ExitAttackState();
}

// --- spawn sound, pool return -----------------------------------------------------

void EnemyBody::PlaySpawnSoundThrottled() {
    spawnSoundPlayed = false;
    auto* source = SpawnSoundSource();
    if (!useSpawnSoundCooldown || !source || !source->enabled()) return;
    std::string key = KindKey(gameObject()->name());
    float now = engine::Time::time();
    auto& times = SpawnSoundTimes();
    auto it = times.find(key);
    bool recent = it != times.end() && it->second <= now && now - it->second < spawnSoundCooldownSeconds;
    // The source may have started by itself on enable: silence it or restart it from the top.
    source->Stop();
    if (recent) return;
    times[key] = now;
    source->Play();
    spawnSoundPlayed = true;
    ++spawnSoundsPlayed;
}

void EnemyBody::ResetSpawnSoundThrottle() { SpawnSoundTimes().clear(); }

void EnemyBody::Despawn() {
    if (PoolManager::IsShuttingDown) {
        // Nothing to keep clean for a next spawn.
        engine::Destroy(gameObject());
        return;
    }
    PetPassiveRuntime::ClearEnemy(this);
    ClearCrowdControl();
    StopAllRoutines();
    engine::Tween::Kill(this);
    engine::Tween::Kill(gameObject());
    if (healthBar) healthBar->gameObject()->SetActive(false);
    StopBurnEffect();
    transform().SetLocalScale(_baseScale);
    speed = _baseSpeed;
    ClearTwinLink();
    OnEnemyDeath.Clear();
    deathEventSent = false;
    ReturnToPool();
}
