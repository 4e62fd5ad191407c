/*
 * Shows the slotted pets as figures on the wall, one record per slot, and gives them their idle
 * motion. Show picks a pooled template copy or a plain sprite, and Layout then lines the figures
 * up outward from the left and right anchors and stores each one's resting position. UpdateIdle
 * moves wisps in a circle and deer from side to side around those stored positions, so the rest
 * must never be overwritten by a moving one. Destroy undoes the idle changes before a figure goes
 * back to the pool.
 */
#include "pets/PetWallFigures.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/pools/PoolUtils.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "pets/PetTuning.h"

namespace {

constexpr float kTwoPi = 6.28318530718f;

std::string PlaceholderSprite(const PetDefinition& pet) {
    // The icon stands in when no placeholder is named; if both are empty, the slot gets no sprite
    // figure.
    return !pet.iconPlaceholder.empty() ? pet.iconPlaceholder : pet.icon;
}

bool ContainsClass(const std::vector<PetPassiveRef>& list, std::string_view className) {
    return std::any_of(list.begin(), list.end(), [&](const PetPassiveRef& p) { return p && p->ClassName() == className; });
}

}  // namespace

// --- the slots' figures ---------------------------------------------------------------------

PetWallFigures::Figure& PetWallFigures::At(int slotIndex) {
    // Grows the list up to and including the slot: asking for slot 2 of an empty list adds records
    // 0, 1 and 2, each knowing its own index. The index must not be negative, which Show checks
    // beforehand.
    while (static_cast<int>(figures_.size()) <= slotIndex) {
        figures_.emplace_back();
        figures_.back().SlotIndex = static_cast<int>(figures_.size()) - 1;
    }
    return figures_[static_cast<size_t>(slotIndex)];
}

void PetWallFigures::Resize(int count) {
    // Only ever shrinks; At adds records when a slot is needed. A negative count is taken as 0.
    if (count < static_cast<int>(figures_.size())) figures_.resize(static_cast<size_t>(std::max(0, count)));
}

engine::GameObject* PetWallFigures::FigureOf(int slotIndex) const {
    // Looks without creating, unlike At: a slot that has no record yet simply has no figure.
    if (slotIndex < 0 || slotIndex >= static_cast<int>(figures_.size())) return nullptr;
    return figures_[static_cast<size_t>(slotIndex)].Instance.get();
}

void PetWallFigures::SetIdleSuppressed(int slotIndex, bool suppressed) {
    // A slot without a figure has nothing to hold still (its next figure starts free).
    if (slotIndex < 0 || slotIndex >= static_cast<int>(figures_.size())) return;
    figures_[static_cast<size_t>(slotIndex)].IdleSuppressed = suppressed;
}

engine::Transform* PetWallFigures::Container(engine::Transform& owner) {
    // Created on first need under the owner given then; later calls return the same container,
    // whatever owner they pass.
    if (!container_) container_ = engine::GameObject::Create(std::string(ContainerName), &owner);
    return container_ ? &container_->transform() : nullptr;
}

void PetWallFigures::SetAnchors(engine::GameObject* left, engine::GameObject* right) {
    anchorLeft_ = left;
    anchorRight_ = right;
}

void PetWallFigures::SetTemplate(std::string_view name, engine::GameObject* figure) {
    // Show finds the template by this name through the pet's prefab setting. Setting the same name
    // again replaces the earlier template.
    templates_[std::string(name)] = figure;
}

void PetWallFigures::SetOrbitingTest(std::function<bool(const engine::GameObject&)> isOrbiting) {
    isOrbiting_ = std::move(isOrbiting);
}

PetWorldSpawnAnchor PetWallFigures::ResolveAnchor(const PetDefinition* pet) {
    // Wisps go left even when their settings name another anchor, because the circling in
    // UpdateWispIdle gathers them there. Default is also the answer for a pet without spawn
    // settings, and Layout does not line up that group.
    if (!pet || !pet->worldSpawn) return PetWorldSpawnAnchor::Default;
    if (pet->worldSpawn->isWisp) return PetWorldSpawnAnchor::Left;
    return pet->worldSpawn->anchor;
}

bool PetWallFigures::HasDeerCharge(const PetDefinition* pet) {
    if (!pet) return false;
    // Judged from the pet's definition alone: either passive list will do, and the copy's star
    // level plays no part.
    return ContainsClass(pet->threeStarPassives, "DeerChargePassiveSO") ||
           ContainsClass(pet->fiveStarPassives, "DeerChargePassiveSO");
}

engine::Transform* PetWallFigures::ParentFor(const PetDefinition* pet, engine::Transform* owner) {
    // Called for its effect: the container has to exist before the switch, since it is the
    // fallback for Default and for a side whose anchor is missing. Without an owner or an earlier
    // container the result may be null.
    if (owner) Container(*owner);
    switch (ResolveAnchor(pet)) {
        case PetWorldSpawnAnchor::Right:
            if (engine::GameObject* t = anchorRight_.get()) return &t->transform();
            break;
        case PetWorldSpawnAnchor::Left:
            if (engine::GameObject* t = anchorLeft_.get()) return &t->transform();
            break;
        default: break;
    }
    return container_ ? &container_->transform() : nullptr;
}

engine::Vector3 PetWallFigures::SpawnScale(const PetWorldSpawnSettings* settings, const PetWallTuning& tuning) {
    if (!settings) return {1, 1, 1};
    engine::Vector3 scale = settings->EffectiveLocalScale();
    // The floor of 0.01 keeps a zero or negative multiplier from collapsing or mirroring the
    // figure. With the default 0.8, a wisp of scale 1 appears at 0.8.
    if (settings->isWisp) scale = scale * std::max(0.01f, tuning.wispVisualScaleMultiplier);
    return scale;
}

void PetWallFigures::Place(engine::Transform& t, const PetWorldSpawnSettings* settings, float xOffset,
                           const PetWallTuning& tuning) {
    // Sets position, rotation and scale together, so a reused pooled copy keeps nothing of its
    // former placement. Without settings it rests at the parent's origin, shifted only by xOffset.
    const engine::Vector3 p = settings ? settings->localPosition : engine::Vector3{0, 0, 0};
    t.SetLocalPosition({p.x + xOffset, p.y, p.z});
    t.SetLocalEulerAngles(settings ? settings->localEulerAngles : engine::Vector3{0, 0, 0});
    t.SetLocalScale(SpawnScale(settings, tuning));
}

void PetWallFigures::Show(int slotIndex, const PetRef& pet, engine::Transform& owner, const PetWallTuning& tuning) {
    if (slotIndex < 0) return;
    Figure& state = At(slotIndex);
    if (!pet) {
        Destroy(state, tuning);
        state.Pet = nullptr;
        return;
    }
    state.Pet = pet;
    engine::Transform* parent = ParentFor(pet.get(), &owner);
    const PetWorldSpawnSettings* settings = pet->worldSpawn.get();
    engine::GameObject* templ = nullptr;
    // A prefab name with no live template behind it leaves templ null, and the pet falls back to
    // its placeholder sprite.
    if (settings && settings->HasPrefab())
        if (auto it = templates_.find(settings->prefab); it != templates_.end()) templ = it->second.get();
    const std::string sprite = templ ? std::string() : PlaceholderSprite(*pet);
    const bool spriteFigure = !templ && !sprite.empty();

    if (engine::GameObject* figure = state.Instance.get()) {
        // The figure is kept when it comes from the same template, or shows the same sprite and
        // came from none. Keeping it avoids a respawn and leaves its idle suppression as it was. A
        // pet with neither template nor sprite never matches, so the old figure is removed and
        // nothing replaces it.
        const bool matches = templ ? templ == state.ActivePrefab.get()
                                   : spriteFigure && !state.ActivePrefab && state.ActivePlaceholderSprite == sprite;
        if (matches) {
            // The anchors may have changed since the figure was made, so even a kept figure can
            // need a new parent.
            if (parent && figure->transform().parent() != parent) figure->transform().SetParent(parent, false);
            Place(figure->transform(), settings, 0, tuning);
            Layout(tuning);
            return;
        }
    }
    Destroy(state, tuning);
    if (templ) {
        // The copy starts at the parent's world position; Place then gives it its local one.
        const engine::Vector3 at = parent ? parent->position() : engine::Vector3{0, 0, 0};
        engine::GameObject* copy = PoolUtils::Spawn(templ, at, templ->transform().localRotationZ(), parent);
        // If the pool hands out nothing, the slot keeps its pet but has no figure.
        if (copy) {
            Place(copy->transform(), settings, 0, tuning);
            state.Instance = copy;
            state.ActivePrefab = templ;
            state.ActivePlaceholderSprite.clear();
        }
    } else if (spriteFigure) {
        engine::GameObject* figure = engine::GameObject::Create(pet->petName + "_WorldPlaceholder");
        if (parent) figure->transform().SetParent(parent, false);
        Place(figure->transform(), settings, 0, tuning);
        auto* look = figure->AddComponent<engine::SpriteRenderer>();
        look->SetSprite(sprite);
        look->sortingLayerName = "layer1";
        look->sortingOrder = 20;  // in front of the castle and the archer
        state.Instance = figure;
        state.ActivePrefab = nullptr;
        state.ActivePlaceholderSprite = sprite;
    }
    // Place above used no offset; this call moves the figure to its place in the row.
    Layout(tuning);
}

void PetWallFigures::Remove(int slotIndex, const PetWallTuning& tuning) {
    if (slotIndex < 0 || slotIndex >= static_cast<int>(figures_.size())) return;
    Figure& state = figures_[static_cast<size_t>(slotIndex)];
    Destroy(state, tuning);
    state.Pet = nullptr;
}

void PetWallFigures::Destroy(Figure& state, const PetWallTuning& tuning) {
    // Remembered now because Instance is cleared below, and the row needs closing up only if a
    // figure really left it.
    const bool had = state.Instance.get() != nullptr;
    if (engine::GameObject* figure = state.Instance.get()) {
        // Done while the figure is still at hand: it gives the animator its own speed back, so a
        // pooled copy does not carry the idle speed into its next use.
        StopDeerIdleWalk(state, true);
        if (state.ActivePrefab)
            PoolUtils::DespawnOrDestroy(figure);
        else
            engine::Destroy(figure);
    } else {
        // The figure is already gone, so there is nothing to move back; only the walk's record is
        // cleared.
        StopDeerIdleWalk(state, false);
    }
    state.Instance = nullptr;
    state.ActivePrefab = nullptr;
    state.ActivePlaceholderSprite.clear();
    state.IdleSuppressed = false;
    state.BaseAnchoredLocalPosition = {0, 0, 0};
    state.HasBaseAnchoredLocalPosition = false;
    if (had) Layout(tuning);
}

void PetWallFigures::Layout(const PetWallTuning& tuning) {
    // The stored rests are dropped first, so that no idle motion goes on around a place the figure
    // no longer has.
    for (Figure& s : figures_) s.HasBaseAnchoredLocalPosition = false;
    // The sign of the tuning value does not matter, as each side supplies its own direction. With
    // 0.25, figures on the left are shifted by 0, -0.25 and -0.5, and those on the right by 0,
    // 0.25 and 0.5.
    const float spacing = std::fabs(tuning.worldSpawnSpacing);
    for (const auto& [anchor, step] :
         {std::pair{PetWorldSpawnAnchor::Left, -spacing}, std::pair{PetWorldSpawnAnchor::Right, spacing}}) {
        // In slot order: the figures are kept by slot.
        int place = 0;
        for (Figure& s : figures_) {
            // Slots passed over here do not advance place, so an empty slot leaves no gap in the
            // row.
            if (!s.Instance || !s.Pet || !s.Pet->worldSpawn || ResolveAnchor(s.Pet.get()) != anchor) continue;
            const PetWorldSpawnSettings* settings = s.Pet->worldSpawn.get();
            const float offset = static_cast<float>(place++) * step;
            // The same position that Place applies below, which makes it the rest the idle motions
            // return to.
            s.BaseAnchoredLocalPosition = settings->localPosition + engine::Vector3{offset, 0, 0};
            s.HasBaseAnchoredLocalPosition = true;
            Place(s.Instance->transform(), settings, offset, tuning);
        }
    }
}

// --- idle motion ----------------------------------------------------------------------------

namespace {

template <class Figure>
void CacheBaseLocalPosition(Figure& state, const engine::Transform& t) {
    // A rest already stored is kept until Layout or Destroy clears it. Reading the transform on
    // every update would take the swung position for the rest, and the figure would drift away.
    if (state.HasBaseAnchoredLocalPosition) return;
    state.BaseAnchoredLocalPosition = t.localPosition();
    state.HasBaseAnchoredLocalPosition = true;
}

template <class Figure>
void ResetToBaseLocalPosition(Figure& state) {
    engine::GameObject* figure = state.Instance.get();
    if (!state.HasBaseAnchoredLocalPosition || !figure) return;
    figure->transform().SetLocalPosition(state.BaseAnchoredLocalPosition);
}

template <class Figure>
void RestoreDeerIdleAnimatorSpeed(Figure& state) {
    // The speed is put back only if one was recorded and the animator still exists. Clearing the
    // record afterwards makes a second call harmless.
    if (engine::Animator* a = state.DeerIdleAnimator.get(); a && state.HasDeerIdleAnimatorBaseSpeed)
        a->speed = state.DeerIdleAnimatorBaseSpeed;
    state.DeerIdleAnimator = nullptr;
    state.DeerIdleAnimatorBaseSpeed = 1;
    state.HasDeerIdleAnimatorBaseSpeed = false;
}

}  // namespace

void PetWallFigures::UpdateIdle(const PetWallTuning& tuning, const std::function<bool(int)>& deerChargeRuns) {
    // The two updates run one after the other because both fill and empty the same candidates_
    // list.
    UpdateWispIdle(tuning);
    UpdateDeerIdle(tuning, deerChargeRuns);
}

void PetWallFigures::StopDeerIdleWalk(Figure& state, bool resetToBasePosition) {
    // This early return matters: UpdateDeerIdle calls this on every update for each slot that is
    // not walking. Without it, wisps that UpdateWispIdle has just placed on their circle would be
    // put straight back to their rest.
    if (!state.HasDeerIdleWalkPhase && !state.HasDeerIdleAnimatorBaseSpeed) return;
    if (resetToBasePosition) ResetToBaseLocalPosition(state);
    RestoreDeerIdleAnimatorSpeed(state);
    state.DeerIdleWalkPhase = 0;
    state.HasDeerIdleWalkPhase = false;
}

void PetWallFigures::UpdateWispIdle(const PetWallTuning& tuning) {
    candidates_.clear();
    for (Figure& s : figures_) {
        engine::GameObject* figure = s.Instance.get();
        if (!figure || !figure->activeInHierarchy() || !s.Pet || !s.Pet->worldSpawn) continue;
        if (!s.Pet->worldSpawn->isWisp || ResolveAnchor(s.Pet.get()) != PetWorldSpawnAnchor::Left) continue;
        // A wisp that is suppressed or in orbit is moved by other code, so it is neither circled
        // nor reset here and does not count towards the minimum.
        if (s.IdleSuppressed || (isOrbiting_ && isOrbiting_(*figure))) continue;
        candidates_.push_back(&s);
    }
    // One radius above zero is enough; with the other at zero the wisps move along a line. A
    // minimum count of at least 1 also keeps n above zero in the divisions below.
    const bool circle = static_cast<int>(candidates_.size()) >= tuning.wispIdleMinCount &&
                        (tuning.wispIdleRadiusX > 0 || tuning.wispIdleRadiusY > 0) && tuning.wispIdleAngularSpeed > 0;
    if (circle) {
        engine::Vector3 sum{0, 0, 0};
        for (Figure* s : candidates_) {
            CacheBaseLocalPosition(*s, s->Instance->transform());
            sum = sum + s->BaseAnchoredLocalPosition;
        }
        const float n = static_cast<float>(candidates_.size());
        // The centre is the average of the resting positions, not of the current ones, so it stays
        // put while the wisps move. Two wisps resting at x 0 and -0.25 circle around -0.125.
        const engine::Vector3 centre = sum * (1.0f / n);
        const float t = engine::Time::time();
        for (size_t k = 0; k < candidates_.size(); ++k) {
            // The wisps are spread evenly over the circle and turn together. Two of them stand
            // half a turn apart: at time 0, with a radius of 0.04 around -0.125, they are at x
            // -0.085 and -0.165. A speed of 2.2 makes one turn take about 2.86 seconds.
            const float theta = kTwoPi / n * static_cast<float>(k) + t * tuning.wispIdleAngularSpeed;
            candidates_[k]->Instance->transform().SetLocalPosition({centre.x + tuning.wispIdleRadiusX * std::cos(theta),
                                                                    centre.y + tuning.wispIdleRadiusY * std::sin(theta),
                                                                    centre.z});
        }
    } else {
        // With too few wisps or the motion turned off, those left go back to their rest; otherwise
        // the last one would stay wherever the circle had brought it.
        for (Figure* s : candidates_) ResetToBaseLocalPosition(*s);
    }
    // The pointers lead into figures_, which At and Resize can change, so they are not kept beyond
    // this update.
    candidates_.clear();
}

void PetWallFigures::UpdateDeerIdle(const PetWallTuning& tuning, const std::function<bool(int)>& deerChargeRuns) {
    candidates_.clear();
    // A range or speed of zero turns the walk off, and deer already walking are returned to their
    // rest.
    if (tuning.deerIdleWalkRangeX <= 0 || tuning.deerIdleWalkSpeed <= 0) {
        for (Figure& s : figures_) StopDeerIdleWalk(s, true);
        return;
    }
    for (Figure& s : figures_) {
        engine::GameObject* figure = s.Instance.get();
        bool eligible = figure && figure->activeInHierarchy() && s.Pet && !s.IdleSuppressed && HasDeerCharge(s.Pet.get());
        // A deer whose charge is running is left to the charge. An empty function means that no
        // charge is considered.
        if (eligible && deerChargeRuns && deerChargeRuns(s.SlotIndex)) eligible = false;
        if (eligible)
            candidates_.push_back(&s);
        else
            StopDeerIdleWalk(s, true);
    }
    const float t = engine::Time::time();
    for (Figure* s : candidates_) {
        engine::GameObject* figure = s->Instance.get();
        CacheBaseLocalPosition(*s, figure->transform());
        // The phase is drawn once per walk, so several deer do not swing in step, and it is kept
        // until the walk stops, so the motion does not jump.
        if (!s->HasDeerIdleWalkPhase) {
            s->DeerIdleWalkPhase = engine::Random::value() * kTwoPi;
            s->HasDeerIdleWalkPhase = true;
            // An earlier record is settled first, so that a speed already changed by this walk is
            // not saved as the animator's own.
            RestoreDeerIdleAnimatorSpeed(*s);
            // An animation speed of zero leaves the animator alone instead of freezing it.
            if (tuning.deerIdleAnimationSpeed > 0)
                if (auto* animator = figure->GetComponentInChildren<engine::Animator>(true)) {
                    s->DeerIdleAnimator = animator;
                    s->DeerIdleAnimatorBaseSpeed = animator->speed;
                    s->HasDeerIdleAnimatorBaseSpeed = true;
                    animator->speed = tuning.deerIdleAnimationSpeed;
                }
        }
        const engine::Vector3 rest = s->BaseAnchoredLocalPosition;
        // Swings around the rest along x only. With a range of 0.4 and a speed of 1, the deer
        // reaches 0.4 to either side and needs about 6.28 seconds to go there and back.
        figure->transform().SetLocalPosition(
            {rest.x + tuning.deerIdleWalkRangeX * std::sin(t * tuning.deerIdleWalkSpeed + s->DeerIdleWalkPhase), rest.y,
             rest.z});
    }
    candidates_.clear();
}
