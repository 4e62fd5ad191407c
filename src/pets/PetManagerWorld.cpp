// The equipped pets as figures on the castle wall: a pooled copy of the pet's template,
// else a sprite of its icon, on the left or right anchor by the archer, lined up in slot
// order. Late in every frame two or more wisps circle on a small ellipse and a deer whose
// charge is not running sways from side to side. A behaviour that moves a figure itself
// suppresses the slot's idle motion while it does.
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/pools/PoolUtils.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "pets/PetManagerBody.h"

namespace {

// One full turn in radians, since std::sin and std::cos take radians.
constexpr float kTwoPi = 6.28318530718f;

bool BySlot(const PetManagerBody::PetSlotRuntimeState* a, const PetManagerBody::PetSlotRuntimeState* b) {
    return a->SlotIndex < b->SlotIndex;
}

// An empty result means the pet has no picture either, and SyncWorldSpawn then leaves the slot
// without a figure.
std::string PlaceholderSprite(const PetDefinition& pet) {
    return !pet.iconPlaceholder.empty() ? pet.iconPlaceholder : pet.icon;
}

// Keeps the first position seen since the flag was last cleared. Reading the transform again each
// frame would take the moved position as the new rest, and the figure would drift.
void CacheBaseLocalPositionFromTransform(PetManagerBody::PetSlotRuntimeState& state, const engine::Transform& t) {
    if (state.HasBaseAnchoredLocalPosition) return;
    state.BaseAnchoredLocalPosition = t.localPosition();
    state.HasBaseAnchoredLocalPosition = true;
}

// Does nothing when no rest position is known, so a figure is never thrown to the zero vector that
// an unset field holds.
void ResetWorldInstanceToBaseLocalPosition(PetManagerBody::PetSlotRuntimeState& state) {
    engine::GameObject* figure = state.WorldInstance.get();
    if (!state.HasBaseAnchoredLocalPosition || !figure) return;
    figure->transform().SetLocalPosition(state.BaseAnchoredLocalPosition);
}

// Gives the animator back the speed it had before the walk, if it still exists, and forgets the
// record either way. A second call finds no animator and changes nothing.
void RestoreDeerIdleAnimatorSpeed(PetManagerBody::PetSlotRuntimeState& state) {
    if (engine::Animator* a = state.DeerIdleAnimator.get(); a && state.HasDeerIdleAnimatorBaseSpeed)
        a->speed = state.DeerIdleAnimatorBaseSpeed;
    state.DeerIdleAnimator = nullptr;
    state.DeerIdleAnimatorBaseSpeed = 1;
    state.HasDeerIdleAnimatorBaseSpeed = false;
}

}  // namespace

// Grows the slot records first, so a valid slot that has not been touched yet answers null like an
// empty one.
engine::GameObject* PetManagerBody::GetWorldInstanceForSlot(int slotIndex) {
    EnsureSlotRuntimeCapacity();
    if (slotIndex < 0 || slotIndex >= static_cast<int>(slotRuntimeStates.size())) return nullptr;
    return slotRuntimeStates[static_cast<size_t>(slotIndex)].WorldInstance.get();
}

// Unlike the getter this does not grow the records: a call for a slot beyond them is dropped, not
// remembered. The flag belongs to the present figure, and DestroyWorldInstance clears it.
void PetManagerBody::SetWorldInstanceIdleSuppressed(int slotIndex, bool suppressed) {
    if (slotIndex < 0 || slotIndex >= static_cast<int>(slotRuntimeStates.size())) return;
    slotRuntimeStates[static_cast<size_t>(slotIndex)].WorldIdleSuppressed = suppressed;
}

void PetManagerBody::EnsureWorldContainer() {
    if (worldSpawnContainer) return;
    worldSpawnContainer = engine::GameObject::Create(std::string(WorldContainerName), &transform());
}

void PetManagerBody::SetWallAnchors(engine::GameObject* left, engine::GameObject* right) {
    petAnchorLeft = left;
    petAnchorRight = right;
}

// A later call with the same name replaces the template. A figure already standing keeps its look
// until SyncWorldSpawn next runs for its slot and finds that the template differs from the one
// recorded.
void PetManagerBody::SetFigureTemplate(std::string_view name, engine::GameObject* figure) {
    worldTemplates[std::string(name)] = figure;
}

// An empty function may be passed; UpdateWispIdle tests for it before calling and then counts no
// figure as orbiting.
void PetManagerBody::SetFigureOrbitingTest(std::function<bool(const engine::GameObject&)> isOrbiting) {
    isFigureOrbiting = std::move(isOrbiting);
}

engine::Transform* PetManagerBody::GetWorldSpawnContainer() {
    EnsureWorldContainer();
    return worldSpawnContainer ? &worldSpawnContainer->transform() : nullptr;
}

// A wisp goes left whatever anchor its settings name, which keeps all wisps in one line and under
// one parent for the shared circle.
PetWorldSpawnAnchor PetManagerBody::ResolveWorldAnchor(const PetDefinition* pet) {
    if (!pet || !pet->worldSpawn) return PetWorldSpawnAnchor::Default;
    if (pet->worldSpawn->isWisp) return PetWorldSpawnAnchor::Left;
    return pet->worldSpawn->anchor;
}

// A side whose anchor object is not set falls back to the container. LayoutAnchoredWorldPets goes
// by the resolved side and not by this parent, so such a pet still gets its place in the left or
// right line.
engine::Transform* PetManagerBody::GetWorldSpawnParent(const PetDefinition* pet) {
    EnsureWorldContainer();
    switch (ResolveWorldAnchor(pet)) {
        case PetWorldSpawnAnchor::Right:
            if (engine::GameObject* t = petAnchorRight.get()) return &t->transform();
            break;
        case PetWorldSpawnAnchor::Left:
            if (engine::GameObject* t = petAnchorLeft.get()) return &t->transform();
            break;
        default: break;
    }
    return worldSpawnContainer ? &worldSpawnContainer->transform() : nullptr;
}

engine::Vector3 PetManagerBody::ResolveWorldSpawnScale(const PetWorldSpawnSettings* settings) const {
    if (!settings) return {1, 1, 1};
    engine::Vector3 scale = settings->EffectiveLocalScale();
    // The floor of 0.01 keeps a zero or negative multiplier from collapsing or mirroring the wisp.
    if (settings->isWisp) scale = scale * std::max(0.01f, wispVisualScaleMultiplier);
    return scale;
}

void PetManagerBody::ApplySpawnTransform(engine::Transform& t, const PetWorldSpawnSettings* settings) const {
    ApplySpawnTransformWithOffset(t, settings, 0);
}

// Overwrites position, rotation and scale, all relative to the parent, so nothing is left over
// from a pooled copy's earlier use. Without settings the figure sits at the parent's origin,
// unrotated and at scale 1. The offset is added to local x only.
void PetManagerBody::ApplySpawnTransformWithOffset(engine::Transform& t, const PetWorldSpawnSettings* settings,
                                               float xOffset) const {
    const engine::Vector3 p = settings ? settings->localPosition : engine::Vector3{0, 0, 0};
    t.SetLocalPosition({p.x + xOffset, p.y, p.z});
    t.SetLocalEulerAngles(settings ? settings->localEulerAngles : engine::Vector3{0, 0, 0});
    t.SetLocalScale(ResolveWorldSpawnScale(settings));
}

// Brings one slot's figure in line with its equipped pet. A figure that already has the right look
// is kept and only placed again; otherwise the old one goes first and a new one is built. Every
// path with a pet ends in a new layout, because one slot's change can shift its neighbours.
void PetManagerBody::SyncWorldSpawn(PetSlotRuntimeState& state) {
    if (!state.EquippedPet) {
        DestroyWorldInstance(state);
        return;
    }
    const PetDefinition& pet = *state.EquippedPet;
    engine::Transform* parent = GetWorldSpawnParent(&pet);
    const PetWorldSpawnSettings* settings = pet.worldSpawn.get();
    engine::GameObject* templ = nullptr;
    // A template name that was never registered leaves templ null, and the pet falls back to its
    // sprite.
    if (settings && settings->HasPrefab())
        if (auto it = worldTemplates.find(settings->prefab); it != worldTemplates.end()) templ = it->second.get();
    const std::string sprite = templ ? std::string() : PlaceholderSprite(pet);
    const bool spriteFigure = !templ && !sprite.empty();

    if (engine::GameObject* figure = state.WorldInstance.get()) {
        // Compares looks, not pets: two pets that share a template or a sprite can follow each
        // other in a slot without a rebuild. ActivePrefab must be empty for a sprite match, as it
        // marks a pooled copy.
        const bool matches = templ ? templ == state.ActivePrefab.get()
                                   : spriteFigure && !state.ActivePrefab && state.ActivePlaceholderSprite == sprite;
        if (matches) {
            if (parent && figure->transform().parent() != parent) figure->transform().SetParent(parent, false);
            ApplySpawnTransform(figure->transform(), settings);
            // Needed after ApplySpawnTransform, which has just put the figure at offset 0; the
            // layout moves it back to its place in the line.
            LayoutAnchoredWorldPets();
            return;
        }
    }
    // Also clears the records of a slot without a figure. If the pet has no template and no
    // sprite, or the pool returns nothing, the slot simply stays empty.
    DestroyWorldInstance(state);
    if (templ) {
        const engine::Vector3 at = parent ? parent->position() : engine::Vector3{0, 0, 0};
        engine::GameObject* copy = PoolUtils::Spawn(templ, at, templ->transform().localRotationZ(), parent);
        if (copy) {
            ApplySpawnTransform(copy->transform(), settings);
            state.WorldInstance = copy;
            // Besides the match test above, this record tells DestroyWorldInstance to hand the
            // figure back through the pool helper instead of destroying it.
            state.ActivePrefab = templ;
            state.ActivePlaceholderSprite.clear();
        }
    } else if (spriteFigure) {
        engine::GameObject* figure = engine::GameObject::Create(pet.petName + "_WorldPlaceholder");
        if (parent) figure->transform().SetParent(parent, false);
        ApplySpawnTransform(figure->transform(), settings);
        auto* look = figure->AddComponent<engine::SpriteRenderer>();
        look->SetSprite(sprite);
        look->sortingLayerName = "layer1";
        look->sortingOrder = 20;  // in front of the castle and the archer
        state.WorldInstance = figure;
        state.ActivePrefab = nullptr;
        state.ActivePlaceholderSprite = sprite;
    }
    LayoutAnchoredWorldPets();
}

void PetManagerBody::DestroyWorldInstance(PetSlotRuntimeState& state) {
    if (engine::GameObject* figure = state.WorldInstance.get()) {
        // Must come before the records are cleared: it needs the figure, the rest position and the
        // saved animator speed. Otherwise a pooled copy would go back in mid-sway and at the
        // walking speed, and its next user would inherit that.
        StopDeerIdleWalk(state, true);
        if (state.ActivePrefab)
            PoolUtils::DespawnOrDestroy(figure);
        else
            engine::Destroy(figure);
        state.WorldInstance = nullptr;
        state.ActivePrefab = nullptr;
        state.ActivePlaceholderSprite.clear();
        state.WorldIdleSuppressed = false;
        state.BaseAnchoredLocalPosition = {0, 0, 0};
        state.HasBaseAnchoredLocalPosition = false;
        // Runs once WorldInstance is null, so the others close the gap. With slots 0, 1 and 2 on
        // the left and a spacing of 0.5, removing slot 1 moves slot 2 from -1.0 to -0.5.
        LayoutAnchoredWorldPets();
        return;
    }
    // With no figure there is nothing to put back at rest and no line to close, so only the
    // records are reset.
    StopDeerIdleWalk(state, false);
    state.WorldInstance = nullptr;
    state.ActivePrefab = nullptr;
    state.ActivePlaceholderSprite.clear();
    state.WorldIdleSuppressed = false;
    state.BaseAnchoredLocalPosition = {0, 0, 0};
    state.HasBaseAnchoredLocalPosition = false;
}

// Places the left and right lines anew and records each place as the rest position that the idle
// motions work from. The offset follows the rank in the line, not the slot number: with a spacing
// of 0.6, slots 1 and 3 on the left stand at 0 and -0.6.
void PetManagerBody::LayoutAnchoredWorldPets() {
    // Pets in neither line stay cleared here, and their rest position is read from the transform
    // when an idle motion next needs it.
    for (PetSlotRuntimeState& s : slotRuntimeStates) s.HasBaseAnchoredLocalPosition = false;
    // The sign is dropped so that a negative setting cannot make the two lines grow the other way.
    const float spacing = std::fabs(worldSpawnSpacing);
    for (const auto& [anchor, step] : {std::pair{PetWorldSpawnAnchor::Left, -spacing}, std::pair{PetWorldSpawnAnchor::Right, spacing}}) {
        std::vector<PetSlotRuntimeState*> line;
        for (PetSlotRuntimeState& s : slotRuntimeStates)
            if (s.WorldInstance && s.EquippedPet && s.EquippedPet->worldSpawn && ResolveWorldAnchor(s.EquippedPet.get()) == anchor)
                line.push_back(&s);
        std::sort(line.begin(), line.end(), BySlot);
        for (size_t i = 0; i < line.size(); ++i) {
            PetSlotRuntimeState& s = *line[i];
            const PetWorldSpawnSettings* settings = s.EquippedPet->worldSpawn.get();
            const float offset = static_cast<float>(i) * step;
            // Taken from the settings and not from the transform, which may be in the middle of a
            // circle or a sway.
            s.BaseAnchoredLocalPosition = settings->localPosition + engine::Vector3{offset, 0, 0};
            s.HasBaseAnchoredLocalPosition = true;
            ApplySpawnTransformWithOffset(s.WorldInstance->transform(), settings, offset);
        }
    }
}

// Looks through both tiers as the pet defines them; the stars of the owned copy play no part.
bool PetManagerBody::PetHasDeerChargePassive(const PetDefinition* pet) {
    if (!pet) return false;
    return PetPassiveRunner::ContainsPassiveOfClass(pet->threeStarPassives, "DeerChargePassiveSO") ||
           PetPassiveRunner::ContainsPassiveOfClass(pet->fiveStarPassives, "DeerChargePassiveSO");
}

// Gathers the wisps that are free to idle, then either sets them on the circle or puts them at
// rest. Suppressed and orbiting wisps are left out altogether, so neither branch touches a figure
// that something else is moving, and those remaining share out the whole circle.
void PetManagerBody::UpdateWispIdle() {
    wispIdleCandidates.clear();
    for (PetSlotRuntimeState& s : slotRuntimeStates) {
        engine::GameObject* figure = s.WorldInstance.get();
        if (!figure || !figure->activeInHierarchy() || !s.EquippedPet || !s.EquippedPet->worldSpawn) continue;
        if (!s.EquippedPet->worldSpawn->isWisp || ResolveWorldAnchor(s.EquippedPet.get()) != PetWorldSpawnAnchor::Left) continue;
        if (s.WorldIdleSuppressed || (isFigureOrbiting && isFigureOrbiting(*figure))) continue;
        wispIdleCandidates.push_back(&s);
    }
    // One radius may be 0, which flattens the ellipse to a line. Too few wisps, no radius or no
    // speed sends the candidates back to rest.
    const bool circle = static_cast<int>(wispIdleCandidates.size()) >= wispIdleMinCount &&
                        (wispIdleRadiusX > 0 || wispIdleRadiusY > 0) && wispIdleAngularSpeed > 0;
    if (circle) {
        std::sort(wispIdleCandidates.begin(), wispIdleCandidates.end(), BySlot);
        engine::Vector3 sum{0, 0, 0};
        for (PetSlotRuntimeState* s : wispIdleCandidates) {
            CacheBaseLocalPositionFromTransform(*s, s->WorldInstance->transform());
            sum = sum + s->BaseAnchoredLocalPosition;
        }
        const float n = static_cast<float>(wispIdleCandidates.size());
        // The centre is the mean of the rest positions, not of the current ones, so it stays put
        // while the wisps move. Rests at x 0, -0.6 and -1.2 give -0.6.
        const engine::Vector3 centre = sum * (1.0f / n);
        const float t = engine::Time::time();
        for (size_t k = 0; k < wispIdleCandidates.size(); ++k) {
            // Spreads the wisps evenly: three of them start 0, 2.09 and 4.19 radians round, and
            // time turns them all at the same rate.
            const float theta = kTwoPi / n * static_cast<float>(k) + t * wispIdleAngularSpeed;
            wispIdleCandidates[k]->WorldInstance->transform().SetLocalPosition(
                {centre.x + wispIdleRadiusX * std::cos(theta), centre.y + wispIdleRadiusY * std::sin(theta), centre.z});
        }
    } else {
        for (PetSlotRuntimeState* s : wispIdleCandidates) ResetWorldInstanceToBaseLocalPosition(*s);
    }
    // The list holds pointers into the slot records, so it is emptied and none is kept until the
    // next frame.
    wispIdleCandidates.clear();
}

// Returns at once for a slot that is not walking. UpdateDeerIdle calls this every frame for each
// slot that may not walk, and without the test it would pull wisps and suppressed figures back to
// rest each time.
void PetManagerBody::StopDeerIdleWalk(PetSlotRuntimeState& state, bool resetToBasePosition) {
    if (!state.HasDeerIdleWalkPhase && !state.HasDeerIdleAnimatorBaseSpeed) return;
    if (resetToBasePosition) ResetWorldInstanceToBaseLocalPosition(state);
    RestoreDeerIdleAnimatorSpeed(state);
    state.DeerIdleWalkPhase = 0;
    state.HasDeerIdleWalkPhase = false;
}

void PetManagerBody::UpdateDeerIdle() {
    deerIdleCandidates.clear();
    if (deerIdleWalkRangeX <= 0 || deerIdleWalkSpeed <= 0) {
        for (PetSlotRuntimeState& s : slotRuntimeStates) StopDeerIdleWalk(s, true);
        return;
    }
    for (PetSlotRuntimeState& s : slotRuntimeStates) {
        engine::GameObject* figure = s.WorldInstance.get();
        bool eligible = figure && figure->activeInHierarchy() && s.EquippedPet && !s.WorldIdleSuppressed &&
                        PetHasDeerChargePassive(s.EquippedPet.get());
        // While the charge runs for this slot the sway gives way, and the branch below ends the
        // walk.
        if (eligible && passives.RunsClass(s.SlotIndex, "DeerChargePassiveSO")) eligible = false;
        if (eligible)
            deerIdleCandidates.push_back(&s);
        else
            StopDeerIdleWalk(s, true);
    }
    const float t = engine::Time::time();
    for (PetSlotRuntimeState* s : deerIdleCandidates) {
        engine::GameObject* figure = s->WorldInstance.get();
        CacheBaseLocalPositionFromTransform(*s, figure->transform());
        if (!s->HasDeerIdleWalkPhase) {
            // The phase is drawn once per walk, so several deer do not sway in step, yet each
            // moves smoothly from frame to frame.
            s->DeerIdleWalkPhase = engine::Random::value() * kTwoPi;
            s->HasDeerIdleWalkPhase = true;
            // Undoes any earlier record first, so that a walking speed is not read below as the
            // animator's own.
            RestoreDeerIdleAnimatorSpeed(*s);
            if (deerIdleAnimationSpeed > 0)
                if (auto* animator = figure->GetComponentInChildren<engine::Animator>(true)) {
                    s->DeerIdleAnimator = animator;
                    s->DeerIdleAnimatorBaseSpeed = animator->speed;
                    s->HasDeerIdleAnimatorBaseSpeed = true;
                    animator->speed = deerIdleAnimationSpeed;
                }
        }
        const engine::Vector3 rest = s->BaseAnchoredLocalPosition;
        // Set from the rest position, not added to the current one, so no error builds up. With
        // rest x -0.6 and a range of 0.3 the deer stays between -0.9 and -0.3.
        figure->transform().SetLocalPosition(
            {rest.x + deerIdleWalkRangeX * std::sin(t * deerIdleWalkSpeed + s->DeerIdleWalkPhase), rest.y, rest.z});
    }
    deerIdleCandidates.clear();
}
