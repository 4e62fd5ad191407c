#pragma once
// A combat field with a pet manager over one pet that lists a field passive at three
// stars; its figure is a plain sprite on the wall's left anchor by the archer.
#include <memory>

#include "combat/enemy/EnemyBody.h"
#include "engine/core/GameObject.h"
#include "pets/PetManagerBody.h"
#include "src/combat/CombatTestField.h"

namespace vtest {

class PetField : public CombatField {
protected:
    void SetUp() override {
        CombatField::SetUp();
        walker->GetComponent<EnemyBody>()->speed = 0;  // copies made from here on stand where they are put
        pet = std::make_shared<PetDefinition>();
        pet->petName = "Field Pet";
        pet->icon = "circle";
        pet->worldSpawn = std::make_shared<PetWorldSpawnSettings>();
        pet->worldSpawn->anchor = PetWorldSpawnAnchor::Left;
    }
    // The manager, woken with the pet, and its left anchor at `anchorAt`.
    PetManagerBody* MakePets(const PetPassiveRef& passive, engine::Vector3 anchorAt = {-3.4f, 1, 0}) {
        pet->threeStarPassives = {passive};
        auto* go = engine::GameObject::Create("PetManager");
        go->SetActive(false);
        pets = go->AddComponent<PetManagerBody>();
        PetTuning tuning = pets->Tuning();
        tuning.allPets = {pet};
        pets->SetTuning(tuning);
        go->SetActive(true);
        auto* anchor = engine::GameObject::Create("Left");
        anchor->transform().SetPosition(anchorAt);
        pets->SetWallAnchors(anchor, nullptr);
        bool isNew = false, upgradable = false;
        copy = pets->AddPetToInventoryInternal(pet, isNew, upgradable, false);
        copy->starLevel = 3;
        return pets;
    }
    void Equip() { ASSERT_TRUE(pets->TryEquipPet(0, copy)); }
    engine::GameObject* Figure() const { return pets->GetWorldInstanceForSlot(0); }
    PetPassiveContext Context(int stack = 0, int stacks = 1) const {
        return PetPassiveContext(pets->gameObject(), pet, 0, copy, pets, PetPassiveTier::ThreeStar, stack, stacks);
    }
    // Seconds of game time, in frames of 1/60 s.
    static void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }

    PetRef pet;
    PetManagerBody* pets = nullptr;
    PetInstanceRef copy;
};

}  // namespace vtest
