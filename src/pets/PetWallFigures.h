#pragma once
// The equipped pets as figures on the castle wall: a pooled copy of the pet's template,
// else a sprite of its icon, on the left or right anchor by the archer (else the wall's
// container under the manager), lined up in slot order. Late in every frame two or more
// wisps circle on a small ellipse and a deer whose charge is not running sways from side
// to side; a behaviour that moves a figure itself suppresses the slot's idle motion while
// it does. Owned by the pet manager, which hands it the wall's tuning and its own transform
// per call; included only by the pets' own sources (and their tests).
//
//   figures.Show(slot, pet, owner.transform(), tuning);     // made, kept or replaced
//   figures.UpdateIdle(tuning, [&](int slot) { return deerChargeRuns(slot); });
//   figures.Remove(slot, tuning);
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Vector.h"
#include "pets/PetRecords.h"

namespace engine {
class Animator;
class GameObject;
class Transform;
}  // namespace engine
struct PetWallTuning;

class PetWallFigures {
public:
    static constexpr std::string_view ContainerName = "PetWorldContainer";

    // Shows the slot's pet: the figure it has is kept (moved under the right parent and
    // placed again) when it still fits the pet, else replaced; then the line is laid out.
    void Show(int slotIndex, const PetRef& pet, engine::Transform& owner, const PetWallTuning& tuning);
    // The slot's figure goes (back to its pool, or destroyed) and the line closes up.
    void Remove(int slotIndex, const PetWallTuning& tuning);
    // Slots past `count` are dropped (remove their figures first).
    void Resize(int count);
    // Late in every frame; `deerChargeRuns(slot)` tells whether the slot's deer charge runs.
    void UpdateIdle(const PetWallTuning& tuning, const std::function<bool(int)>& deerChargeRuns);

    engine::GameObject* FigureOf(int slotIndex) const;
    void SetIdleSuppressed(int slotIndex, bool suppressed);
    // Made under the owner on first use.
    engine::Transform* Container(engine::Transform& owner);
    void SetAnchors(engine::GameObject* left, engine::GameObject* right);
    void SetTemplate(std::string_view name, engine::GameObject* figure);
    void SetOrbitingTest(std::function<bool(const engine::GameObject&)> isOrbiting);

    // A wisp always stands on the left.
    static PetWorldSpawnAnchor ResolveAnchor(const PetDefinition* pet);
    static bool HasDeerCharge(const PetDefinition* pet);

private:
    struct Figure {
        int SlotIndex = 0;
        PetRef Pet;  // the pet the figure shows
        engine::Ref<engine::GameObject> Instance;
        engine::Ref<engine::GameObject> ActivePrefab;
        std::string ActivePlaceholderSprite;
        bool IdleSuppressed = false;
        engine::Vector3 BaseAnchoredLocalPosition{0, 0, 0};
        bool HasBaseAnchoredLocalPosition = false;
        float DeerIdleWalkPhase = 0;
        bool HasDeerIdleWalkPhase = false;
        engine::Ref<engine::Animator> DeerIdleAnimator;
        float DeerIdleAnimatorBaseSpeed = 1;
        bool HasDeerIdleAnimatorBaseSpeed = false;
    };

    Figure& At(int slotIndex);
    void Destroy(Figure& figure, const PetWallTuning& tuning);
    engine::Transform* ParentFor(const PetDefinition* pet, engine::Transform* owner);
    void Layout(const PetWallTuning& tuning);
    void UpdateWispIdle(const PetWallTuning& tuning);
    void UpdateDeerIdle(const PetWallTuning& tuning, const std::function<bool(int)>& deerChargeRuns);
    static void StopDeerIdleWalk(Figure& figure, bool resetToBasePosition);
    static engine::Vector3 SpawnScale(const PetWorldSpawnSettings* settings, const PetWallTuning& tuning);
    static void Place(engine::Transform& transform, const PetWorldSpawnSettings* settings, float xOffset,
                      const PetWallTuning& tuning);

    std::vector<Figure> figures_;
    // The figures' parents (objects, so a destroyed one reads as missing).
    engine::Ref<engine::GameObject> container_, anchorLeft_, anchorRight_;
    // Figure templates by the name a pet's worldSpawn "prefab" gives.
    std::map<std::string, engine::Ref<engine::GameObject>, std::less<>> templates_;
    std::function<bool(const engine::GameObject&)> isOrbiting_;
    std::vector<Figure*> candidates_;  // scratch of the idle updates
};
