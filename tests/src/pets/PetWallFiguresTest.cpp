// The pets' figures on the wall: where each stands, how the line closes up, the wisps'
// circle and the deer's sway, and what happens to a figure whose pet or template changes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "pets/PetTuning.h"
#include "pets/PetWallFigures.h"
#include "src/pets/PetsTestSupport.h"

namespace {

// Four pets share one rest position and one anchor, so any difference between their places comes
// from the line and not from their settings.
class WallPets : public pettest::PetsTest {
protected:
    // The catalogue is replaced before the manager is made. The manager's record holds the same
    // shared definitions, which is why a test can still change a pet's spawn settings through
    // Pet() after the manager has woken.
    void SetUp() override {
        PetsTest::SetUp();
        catalogue = MakeCatalogue({{"Ember Kit"}, {"Moss Turtle"}, {"Rune Owl"}, {"Sun Drake"}});
        for (const PetRef& p : catalogue) {
            p->icon = "circle";
            p->worldSpawn = std::make_shared<PetWorldSpawnSettings>();
            p->worldSpawn->anchor = PetWorldSpawnAnchor::Left;
            p->worldSpawn->localPosition = {1, 2, 0};
        }
        manager = MakeManager([](PetTuning& t) { t.maxSlotCount = 4; });
        left = engine::GameObject::Create("Left", &manager->transform());
        // The right anchor stays null at first; the test of the right line depends on that to see
        // the fallback container.
        manager->SetWallAnchors(left, nullptr);
        // Starts at 1 because slot 0 takes a pet without being unlocked here.
        for (int i = 1; i < 4; ++i) manager->UnlockSlot(i);
    }
    // Summons a new copy on each call, so equipping the same name twice puts a different copy of
    // the same pet in the slot. The returned figure may be null, which the callers check where
    // they need it.
    engine::GameObject* Equip(int slot, const char* name, int stars = 1) {
        PetInstanceRef c = Summon(manager, name);
        c->starLevel = stars;
        EXPECT_TRUE(manager->TryEquipPet(slot, c));
        return manager->GetWorldInstanceForSlot(slot);
    }
    PetManagerBody* manager = nullptr;
    engine::GameObject* left = nullptr;
};

TEST_F(WallPets, FiguresLineUpLeftwardsInSlotOrderUnderTheirAnchor) {
    // Slot 2 is filled first and slot 1 last, so the places prove that slot order counts and not
    // the order of equipping. Each step to the left is 0.25: 1, 0.75, 0.5.
    engine::GameObject* c = Equip(2, "Rune Owl");
    engine::GameObject* a = Equip(0, "Ember Kit");
    engine::GameObject* b = Equip(1, "Moss Turtle");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->transform().parent(), &left->transform());
    EXPECT_EQ(a->name(), "Ember Kit_WorldPlaceholder");
    EXPECT_EQ(a->transform().localPosition(), (engine::Vector3{1, 2, 0}));
    EXPECT_EQ(b->transform().localPosition(), (engine::Vector3{0.75f, 2, 0}));
    EXPECT_EQ(c->transform().localPosition(), (engine::Vector3{0.5f, 2, 0}));
    // Re-equipping the same pet keeps its figure; unequipping closes the gap.
    EXPECT_EQ(Equip(0, "Ember Kit"), a);
    manager->TryUnequipPet(0);
    // The line closes up during the frame: the two remaining figures move one step each, from 0.75
    // to 1 and from 0.5 to 0.75, and stay the same objects.
    Frame();
    EXPECT_EQ(manager->GetWorldInstanceForSlot(0), nullptr);
    EXPECT_EQ(b->transform().localPosition(), (engine::Vector3{1, 2, 0}));
    EXPECT_EQ(c->transform().localPosition(), (engine::Vector3{0.75f, 2, 0}));
}

TEST_F(WallPets, TwoWispsCircleTheirMeanHalfATurnApartAndALoneOneRests) {
    for (const char* n : {"Ember Kit", "Rune Owl"}) Pet(n)->worldSpawn->isWisp = true;
    Pet("Rune Owl")->worldSpawn->localScale = {0, 0, 0};
    // The higher slot is equipped first, yet slot 0 has the phase of 0 below: the phases go by
    // slot too.
    engine::GameObject* w2 = Equip(2, "Rune Owl");
    engine::GameObject* w0 = Equip(0, "Ember Kit");
    EXPECT_EQ(w2->transform().localScale(), (engine::Vector3{0.8f, 0.8f, 0.8f})) << "a zero scale counts as 1, times the wisp factor";
    const engine::Vector3 centre{0.875f, 2, 0};  // mean of 1 and 0.75
    for (int i = 0; i < 3; ++i) {
        Frames(7);
        // The angle follows engine time at 2.2 radians a second, so the expected place can be
        // worked out at any frame. The path is an ellipse, 0.04 wide and 0.025 high from its
        // centre, and the second wisp is pi radians further on.
        const float t = engine::Time::time() * 2.2f;
        EXPECT_NEAR(w0->transform().localPosition().x, centre.x + 0.04f * std::cos(t), 1e-4);
        EXPECT_NEAR(w0->transform().localPosition().y, centre.y + 0.025f * std::sin(t), 1e-4);
        EXPECT_NEAR(w2->transform().localPosition().x, centre.x + 0.04f * std::cos(t + 3.14159265f), 1e-4);
    }
    // The suppressed wisp no longer counts towards the circle even though its pet is still
    // equipped. The other one returns to its own place in the line, x = 1, and not to the shared
    // centre at 0.875.
    manager->SetWorldInstanceIdleSuppressed(2, true);
    Frame();
    EXPECT_EQ(w0->transform().localPosition(), (engine::Vector3{1, 2, 0})) << "one wisp left: back at rest";
}

// A deer charge that never runs here: the deer below three stars sways instead.
class NotRunningDeerCharge : public PetPassiveBehaviourSO {
public:
    // This name is what marks the passive as a deer charge; the class overrides nothing else and
    // does no work of its own.
    std::string_view ClassName() const override { return "DeerChargePassiveSO"; }
};

TEST_F(WallPets, ADeerWhoseChargeIsNotRunningSwaysSlowly) {
    // The passive sits in the three-star list and the pet is equipped with two stars, so the pet
    // has a charge that is not running.
    Pet("Sun Drake")->threeStarPassives = {std::make_shared<NotRunningDeerCharge>()};
    auto* templ = engine::GameObject::CreateTemplate("DeerFigure");
    templ->AddComponent<engine::SpriteRenderer>();
    auto controller = engine::AnimatorController::Create("Deer");
    controller->AddState("Walk", engine::AnimationClip::Create("Deer_Walk", 1, true));
    templ->AddComponent<engine::Animator>()->SetController(controller);
    manager->SetFigureTemplate("DeerFigure", templ);
    // The prefab name must match the one the template was registered under, and both are set
    // before equipping, since that is when the figure is made.
    Pet("Sun Drake")->worldSpawn->prefab = "DeerFigure";
    engine::GameObject* deer = Equip(0, "Sun Drake", 2);
    ASSERT_NE(deer, nullptr);
    auto* animator = deer->GetComponent<engine::Animator>();
    // Both limits start at the rest position, x = 1, and widen only as the deer moves.
    float lo = 1, hi = 1;
    for (int i = 0; i < 400; ++i) {
        Frame();
        lo = std::min(lo, deer->transform().localPosition().x);
        hi = std::max(hi, deer->transform().localPosition().x);
        EXPECT_FLOAT_EQ(animator->speed, 0.5f);
    }
    // The sway stays within 0.4 of rest on either side, with a little room for rounding. The span
    // check after it is needed because a deer standing still would pass both limits.
    EXPECT_GE(lo, 1 - 0.4f - 1e-4f);
    EXPECT_LE(hi, 1 + 0.4f + 1e-4f);
    EXPECT_GT(hi - lo, 0.3f) << "it does sway";
    manager->TryUnequipPet(0);
    // Read before another frame runs, while the figure's animator can still be reached.
    EXPECT_FLOAT_EQ(animator->speed, 1.0f) << "the speed goes back with the figure";
}

TEST_F(WallPets, TheRightAnchorLinesUpRightwardsAndWithoutAnchorsTheWallsContainerHoldsThem) {
    for (const char* n : {"Ember Kit", "Moss Turtle"}) Pet(n)->worldSpawn->anchor = PetWorldSpawnAnchor::Right;
    engine::GameObject* a = Equip(0, "Ember Kit");
    engine::GameObject* b = Equip(1, "Moss Turtle");
    engine::GameObject* c = Equip(2, "Rune Owl");
    ASSERT_TRUE(a && b && c);
    engine::Transform* container = manager->GetWorldSpawnContainer();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(a->transform().parent(), container) << "no right anchor was given";
    EXPECT_EQ(a->transform().localPosition(), (engine::Vector3{1, 2, 0}));
    EXPECT_EQ(b->transform().localPosition(), (engine::Vector3{1.25f, 2, 0}));
    // Rune Owl is in slot 2 but is the first in the left line, so it stands at 1: the steps are
    // counted per anchor, not per slot. On the right the step has the opposite sign, from 1 to
    // 1.25.
    EXPECT_EQ(c->transform().localPosition(), (engine::Vector3{1, 2, 0})) << "the left line is its own";
    auto* right = engine::GameObject::Create("Right", &manager->transform());
    manager->SetWallAnchors(left, right);
    // New anchors reach the existing figures through this re-sync, which moves them under the new
    // parent instead of making them again.
    manager->ResyncAllSlotRuntimeStates();
    EXPECT_EQ(manager->GetWorldInstanceForSlot(0), a) << "the figure fits its pet still: kept";
    EXPECT_EQ(a->transform().parent(), &right->transform());
}

TEST_F(WallPets, AFigureIsReplacedWhenItsPetsTemplateArrivesAndTheFiguresGoWithTheSlots) {
    // Held by a Ref, which compares equal to null once the object is freed; a raw pointer would be
    // left dangling by the replacement below.
    engine::Ref<engine::GameObject> sprite = Equip(0, "Ember Kit");
    ASSERT_NE(sprite, nullptr);
    auto* templ = engine::GameObject::CreateTemplate("KitFigure");
    templ->AddComponent<engine::SpriteRenderer>();
    Pet("Ember Kit")->worldSpawn->prefab = "KitFigure";
    manager->SetFigureTemplate("KitFigure", templ);
    manager->ResyncAllSlotRuntimeStates();
    // The old figure is gone only after a frame has run, so the null check on it has to come after
    // this.
    Frame();
    engine::GameObject* copy = manager->GetWorldInstanceForSlot(0);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, sprite.get());
    EXPECT_EQ(sprite, nullptr) << "the sprite figure went (and was freed)";
    EXPECT_EQ(copy->transform().localPosition(), (engine::Vector3{1, 2, 0}));
    EXPECT_EQ(manager->GetWorldInstanceForSlot(9), nullptr);
    manager->SetWorldInstanceIdleSuppressed(9, true);  // out of range: nothing
}

}  // namespace
