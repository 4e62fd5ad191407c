// The pixie: the spell slot it seals, its sweep along the castle-to-enemy line with the
// damage ticks at the beam's end, and the beam's look.
#include "combat/pets/PixieLaserPassive.h"

#include <gtest/gtest.h>

#include <cmath>

#include "combat/spells/SpellFieldBridge.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"
#include "spells/SpellManagerBody.h"
#include "src/combat/pets/PetFieldTestSupport.h"
#include "src/run/SpawnerProbe.h"

namespace {

// Each test starts with one pixie asset handed to the pet manager but not yet equipped, so it can
// place enemies and change the asset's settings before Equip starts the activation. After that it
// moves time on with Frame or Seconds, reads the running activation through State and reads the
// locked spell slots through Sealed.
class PixieLaser : public vtest::PetField {
protected:
    void SetUp() override {
        // The base fixture has to come first: the lines below use its archer, life and spawner.
        PetField::SetUp();
        spells = engine::GameObject::Create("Spells")->AddComponent<SpellManagerBody>();
        auto* bridge = engine::GameObject::Create("SpellField")->AddComponent<SpellFieldBridge>();
        bridge->archer = archer;
        bridge->life = life;
        spawnerprobe::SetWorldNumber(spawner, 25);  // spell slots 0, 1 and 2 are open
        pixie = NewPixie();
        MakePets(pixie);
    }
    static std::shared_ptr<PixieLaserPassiveSO> NewPixie() {
        auto p = std::make_shared<PixieLaserPassiveSO>();
        p->name = "Pixie";
        p->beamMaxLength = 1.75f;  // the beam's end on the enemies' line
        return p;
    }
    EnemyBody* Enemy(engine::Vector3 at) {
        EnemyBody* e = SpawnAt(walker, 25, at);
        // Health is written after the enemy has lived one frame, so these values have the last
        // word. 1e12 lets it outlast the ticks of a whole sweep, which would otherwise lose its
        // target midway.
        Frame();
        e->currentHealth = 1e12;
        e->maxHealth = 1e12;
        return e;
    }
    // Walks the slots from 0 upwards, so the list is in ascending order and can be compared with a
    // literal such as {1, 2}. It asks for external locks only; a slot the world has not opened yet
    // does not show up here.
    std::vector<int> Sealed() const {
        std::vector<int> out;
        for (int i = 0; i < SpellManagerBody::ExpectedSlots; ++i)
            if (spells->IsSlotExternallyLocked(i)) out.push_back(i);
        return out;
    }
    // Looks the activation up afresh at each call and gives null when there is none for this
    // context, so tests assert on it before reading through it.
    const PixieLaserPassiveSO::State* State() const { return PixieLaserPassiveSO::Find(Context()); }
    SpellManagerBody* spells = nullptr;
    std::shared_ptr<PixieLaserPassiveSO> pixie;
};

TEST_F(PixieLaser, ItSealsTheRightmostOpenSlotAndTwoSealTheTwoRightmost) {
    Equip();
    EXPECT_EQ(Sealed(), std::vector<int>{2});
    EXPECT_FALSE(spells->SlotIsUnlocked(2));
    // A second pixie in another slot takes the slot left of it.
    auto second = NewPixie();
    // The second pixie is equipped by hand with its own context and never passes through the pet
    // manager. TryUnequipPet(0) therefore ends the first pixie alone, and the second has to be
    // ended with this same context.
    const PetPassiveContext other(pets->gameObject(), pet, 1, copy, pets, PetPassiveTier::ThreeStar, 0, 1);
    second->OnEquip(other);
    // Slots 0 to 2 are open and the first pixie holds 2, so the next free one from the right is 1.
    EXPECT_EQ(Sealed(), (std::vector<int>{1, 2}));
    // The first one goes: the second one's seal moves to the rightmost slot.
    pets->TryUnequipPet(0);
    EXPECT_EQ(Sealed(), std::vector<int>{2});
    second->OnUnequip(other);
    EXPECT_TRUE(Sealed().empty());
    EXPECT_TRUE(spells->SlotIsUnlocked(2));
}

TEST_F(PixieLaser, ASweepTicksEveryTenthOfASecondAlongTheLineAndFliesHome) {
    Enemy({-1, 0, 0});
    Equip();
    engine::GameObject* figure = Figure();
    ASSERT_NE(figure, nullptr);
    ASSERT_NE(State(), nullptr);
    const engine::Vector3 home = State()->homePosition;
    // The checks follow one activation along its timeline: growing at 0.2 s, beam on at 0.5 s,
    // beam off again by 2.3 s and back home by 2.8 s. Changing a flight or sweep duration shifts
    // these points.
    Seconds(0.2f);
    EXPECT_NEAR(figure->transform().localScale().x, 1.69f, 1e-4) << "it grows for the flight";
    Seconds(0.3f);
    const auto* line = State()->BeamRenderer.get();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->enabled()) << "the beam shines during the sweep";
    Seconds(1.8f);
    // At one tick per 0.1 s, 18 ticks make 1.8 s of sweep; 19 leaves room for one more at its
    // ends.
    EXPECT_GE(State()->ticks, 18);
    EXPECT_LE(State()->ticks, 19);
    EXPECT_GT(meter->TotalFor("Pixie Laser").ToDouble(), 0.0);
    // The beam is switched off after the sweep, not destroyed, which is why the pointer taken
    // during the sweep can still be read.
    EXPECT_FALSE(line->enabled());
    Seconds(0.5f);
    EXPECT_EQ(figure->transform().position(), home);
    EXPECT_EQ(figure->transform().localScale(), (engine::Vector3{1, 1, 1}));
}

TEST_F(PixieLaser, ALongFrameRunsItsDueTicksBackToBack) {
    Enemy({-1, 0, 0});
    Equip();
    Seconds(0.6f);  // into the sweep
    ASSERT_NE(State(), nullptr);
    const int before = State()->ticks;
    // One frame of 0.35 s holds three whole tick intervals of 0.1 s. A remainder from earlier
    // frames can complete a fourth: 0.06 s left over makes 0.41 s. Running at most one tick per
    // frame would lose damage at low frame rates.
    Frame(0.35f);
    EXPECT_GE(State()->ticks - before, 3);
    EXPECT_LE(State()->ticks - before, 4);
}

TEST_F(PixieLaser, TheFlightPathRunsFromAboveTheCastlePastTheEnemy) {
    EnemyBody* e = Enemy({-1, 0, 0});
    engine::Vector3 a, b;
    // The path starts 0.4 from the castle's x of -3, so at -2.6, and ends 1.25 beyond the enemy's
    // centre on the side away from the castle. For a centre at x = -1 that is 0.25.
    ASSERT_TRUE(pixie->TryBuildFlightPath(e, &castleObject->transform(), 0, a, b));
    const engine::Vector3 c = PixieLaserPassiveSO::GetEnemyCenter(e);
    EXPECT_NEAR(a.x, -3 + 0.4f, 1e-4);
    EXPECT_NEAR(a.y, 1.75f + c.y * 0 + 0.0f * 1 + (c.y - 0) * 0 + 0, 0.5f);
    EXPECT_NEAR(b.x, c.x + 1.25f * (c.x > -3 ? 1.0f : -1.0f), 0.2f);
    // An enemy on the castle point sweeps to the right.
    EnemyBody* on = Enemy({-3, 0, 0});
    // The path is built from the enemy's centre, not its transform, so the offset between the two
    // is subtracted to put the centre exactly on the castle point. With no direction left between
    // them, the end falls to the right: -3 + 1.25 = -1.75, at the same height as the start.
    on->transform().SetPosition(castleObject->transform().position() - (PixieLaserPassiveSO::GetEnemyCenter(on) - on->transform().position()));
    ASSERT_TRUE(pixie->TryBuildFlightPath(on, &castleObject->transform(), 0, a, b));
    EXPECT_NEAR(a.x, -3 + 0.4f, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(b.x, -3 + 1.25f, 1e-4);
}

TEST_F(PixieLaser, AnEnemyWithTwoCollidersInTheCircleIsHitOnce) {
    EnemyBody* e = Enemy({-1, 0, 0});
    // Both colliders belong to one enemy and lie in the impact circle. The result has to be
    // gathered per enemy, not per collider, or the same EnemyMovement would be listed twice.
    auto* second = e->gameObject()->AddComponent<engine::CircleCollider2D>();
    second->radius = 0.2f;
    second->isTrigger = true;
    Frame();
    Equip();
    // State hands out a const pointer, while the collecting method takes a state it may write to.
    auto* s = const_cast<PixieLaserPassiveSO::State*>(State());
    ASSERT_NE(s, nullptr);
    std::vector<EnemyMovement*> hit;
    pixie->CollectEnemiesAtBeamImpact(*s, e->transform().position(), hit);
    EXPECT_EQ(hit.size(), 1u);
}

TEST_F(PixieLaser, AZeroDurationStillSweepsForAFrameOrThree) {
    pixie->laserDurationSeconds = 0;
    Enemy({-1, 0, 0});
    Equip();
    Seconds(1.0f);
    ASSERT_NE(State(), nullptr);
    // The sweep is shorter than the 0.1 s between ticks, so a tick can only happen here if the
    // first one does not wait for a full interval.
    EXPECT_GE(State()->ticks, 1) << "0.05 s of sweep still ticks";
    EXPECT_LE(State()->ticks, 2);
}

TEST_F(PixieLaser, TheBeamPulsesJittersAndStreamsParticles) {
    Enemy({-1, 0, 0});
    // Jitter would move the line's ends at random; at zero they can be compared exactly in the
    // loop below.
    pixie->beamJitterAmount = 0;
    Equip();
    Seconds(0.45f);
    auto* s = const_cast<PixieLaserPassiveSO::State*>(State());
    ASSERT_TRUE(s && s->BeamRenderer && s->BeamParticleSystem);
    float lo = 1, hi = 0;
    std::vector<int> perFrame;
    for (int i = 0; i < 60; ++i) {
        const int before = s->BeamParticlesEmitted;
        Frame();
        // Leaves the loop once the sweep is over, so that widths and particle counts of a beam
        // that is off do not enter the samples.
        if (!s->BeamRenderer->enabled()) break;
        perFrame.push_back(s->BeamParticlesEmitted - before);
        lo = std::min(lo, s->BeamRenderer->widthMultiplier);
        hi = std::max(hi, s->BeamRenderer->widthMultiplier);
        // No jitter: the line runs exactly from the pixie to the beam's end.
        const engine::Vector3 at = Figure()->transform().position();
        // The pixie moves during the sweep, so the expected end is worked out again from its
        // position in each frame.
        const engine::Vector3 end = pixie->GetDefaultBeamEnd(at);
        EXPECT_NEAR(s->BeamRenderer->GetPosition(0).x, at.x, 1e-5);
        EXPECT_NEAR(s->BeamRenderer->GetPosition(0).y, at.y, 1e-5);
        EXPECT_NEAR(s->BeamRenderer->GetPosition(1).x, end.x, 1e-5);
        EXPECT_NEAR(s->BeamRenderer->GetPosition(1).y, end.y, 1e-5);
    }
    // The width swings by 22% around 0.11, between 0.0858 and 0.1342. The two bounds alone would
    // also accept a constant width, so the third check wants a sample below 0.0935.
    EXPECT_GE(lo, 0.11f * 0.78f - 1e-5f);
    EXPECT_LE(hi, 0.11f * 1.22f + 1e-5f);
    EXPECT_LT(lo, 0.11f * 0.85f) << "the width swings";
    ASSERT_GE(perFrame.size(), 10u);
    // One or two particles per frame means a rate between 60 and 120 a second, spread evenly with
    // no gaps or bursts. The first two samples are left out.
    for (size_t i = 2; i < perFrame.size(); ++i) EXPECT_TRUE(perFrame[i] == 1 || perFrame[i] == 2) << i;
}

TEST_F(PixieLaser, UnequippingMidSweepPutsThePixieHomeAndRemovesTheBeam) {
    Enemy({-1, 0, 0});
    pixie->beamImpactEffectPrefab = engine::GameObject::CreateTemplate("Sparks");
    pixie->beamImpactEffectPrefab->AddComponent<engine::ParticleSystem>();
    Equip();
    engine::GameObject* figure = Figure();
    Seconds(0.8f);
    auto* s = const_cast<PixieLaserPassiveSO::State*>(State());
    ASSERT_TRUE(s && s->BeamVisual && s->BeamParticleObject && s->BeamImpactObject);
    // The state goes away with the activation, so all that is compared later is copied out first.
    // A Ref turns false once its object is destroyed, which makes it usable after the unequip.
    engine::Ref<engine::GameObject> line = s->BeamVisual, particles = s->BeamParticleObject, impact = s->BeamImpactObject;
    // Where the sweep set out from and the scale the pet had before it.
    ASSERT_TRUE(s->hasHomePosition && s->hasConfiguredBaseScale);
    const engine::Vector3 home = s->homePosition, size = s->configuredBaseScale;
    ASSERT_NE(figure->transform().position(), home) << "the pixie is out on its sweep";
    pets->TryUnequipPet(0);
    // Position and scale are checked before any frame runs: the reset happens inside the unequip
    // call. The beam objects get one more frame, as destruction completes at its end.
    EXPECT_EQ(figure->transform().position(), home);
    EXPECT_EQ(figure->transform().localScale(), size);
    Frame();
    EXPECT_FALSE(line || particles || impact) << "every beam object of the activation is gone";
    EXPECT_TRUE(Sealed().empty());
}

TEST_F(PixieLaser, TheBeamScrollsItsOwnMaterialCopyAndItsTrailGroupGoesBackToItsPool) {
    Enemy({-1, 0, 0});
    pixie->beamMaterial = engine::Material::Create("Bands", engine::Sprite::Create(engine::Texture::Create(8, 8)));
    auto* sparks = engine::GameObject::CreateTemplate("Sparks");
    sparks->AddComponent<engine::ParticleSystem>();
    // The child with the trail is what the passive takes as a trail group and pools apart from the
    // rest of the effect.
    engine::GameObject::Create("Container", &sparks->transform())->AddComponent<engine::TrailRenderer>()->time = 0.2f;
    pixie->beamImpactEffectPrefab = sparks;
    Equip();
    Seconds(0.8f);
    auto* s = const_cast<PixieLaserPassiveSO::State*>(State());
    ASSERT_TRUE(s && s->BeamRenderer && s->BeamMaterialInstance);
    EXPECT_EQ(s->BeamRenderer->material, s->BeamMaterialInstance);
    EXPECT_EQ(s->BeamMaterialInstance->name, "PixieLaserBeam_Runtime");
    EXPECT_EQ(pixie->beamMaterial->mainTextureOffset.y, 0) << "the asset's own material never moves";
    const float before = s->BeamMaterialInstance->mainTextureOffset.y;
    Frame();
    const float after = s->BeamMaterialInstance->mainTextureOffset.y;
    // The offset falls by 2.4 / 60 = 0.04 a frame. When it wraps, say from 0.01 to 0.97, the
    // difference is -0.96; adding 1 and taking the remainder gives 0.04 again.
    EXPECT_NEAR(std::fmod(before - after + 1.0f, 1.0f), 2.4f / 60, 1e-4f) << "2.4 a second, wrapping round";
    ASSERT_EQ(s->BeamImpactTrailGroupsShown, 1);
    const engine::Ref<engine::GameObject> group = s->BeamImpactTrailContainerInstance;
    ASSERT_TRUE(group);
    const int pooled = poolManager->CountOf("PixieLaserImpactContainer");
    EXPECT_GE(pooled, 4) << "prewarmed";
    pets->TryUnequipPet(0);
    // One second is far longer than the 0.2 s trail, so the group is back even if its return waits
    // for the trail to fade.
    Seconds(1);
    EXPECT_TRUE(group) << "returned to its pool, not destroyed";
    EXPECT_FALSE(group->activeSelf());
    // Compared with the pool's current size and not with the earlier count, so the check also
    // holds if the pool has grown.
    EXPECT_EQ(poolManager->FreeCountOf("PixieLaserImpactContainer"), poolManager->CountOf("PixieLaserImpactContainer"));
}

TEST_F(PixieLaser, TheDescriptionShowsDamagePerSecondAndCooldown) {
    // An empty context is enough, because the text needs no equipped pet; the numbers come from
    // the asset's default settings.
    EXPECT_EQ(pixie->GetDescription(PetPassiveContext()),
              "Flies over enemies and channels a continuous laser for <color=#66FF66>250%</color> damage per second. "
              "Cooldown: <color=#66FF66>18s</color>.");
}

}  // namespace
