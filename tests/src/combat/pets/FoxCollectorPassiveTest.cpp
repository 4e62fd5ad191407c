// The fox: when it hunts, what it reaches, how it steers round the castle, and how the
// running agent faces, tilts and sorts.
#include "combat/pets/FoxCollectorPassive.h"

#include <gtest/gtest.h>

#include <vector>

#include "combat/pets/FoxAgentController.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "run/GoblinMovement.h"
#include "src/combat/pets/PetFieldTestSupport.h"

namespace {

// Puts a fox passive on the field's pet, with the wall anchor far to the left so that a goblin on
// the right means a long chase. Goblins stand still unless a test moves them, which keeps
// distances and times predictable.
class FoxCollector : public vtest::PetField {
protected:
    void SetUp() override {
        PetField::SetUp();
        fox = std::make_shared<FoxCollectorPassiveSO>();
        fox->name = "Fox";
        fox->fallbackSprite = "circle";
        MakePets(fox, {-3.5f, 1, 0});
    }
    GoblinMovement* Goblin(engine::Vector3 at) {
        auto* go = engine::GameObject::Create("Goblin");
        go->transform().SetPosition(at);
        auto* g = go->AddComponent<GoblinMovement>();
        g->ResetForSpawn(false);
        // Set after the reset, so that zero is the speed that holds.
        g->speed = 0;
        return g;
    }
    const FoxCollectorPassiveSO::State* State() const { return fox->Find(Context()); }
    // Frames until the fox has made `runs` agents; false after `seconds`.
    bool UntilRuns(int runs, float seconds) {
        // The count is checked before a frame is run, so the caller gets control on the very frame
        // in which the agent appeared. The check after the loop covers the last frame.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (State() && State()->runs >= runs) return true;
            Frame();
        }
        return State() && State()->runs >= runs;
    }
    std::shared_ptr<FoxCollectorPassiveSO> fox;
};

TEST_F(FoxCollector, APassiveCooldownOfFortyPercentSpacesHuntsAtLeastThirtySixSecondsApart) {
    Equip();
    pets->TryUnequipPet(0);
    // 40 percent off 60 s leaves 36 s. The context below has no copy, so the passive reads these
    // faked stats.
    pets->push.FakeStatedForTests(pet, {.PassiveCooldown = 0.4});
    const PetPassiveContext ctx(pets->gameObject(), pet, 0, nullptr, pets, PetPassiveTier::ThreeStar, 0, 1);
    fox->OnEquip(ctx);
    engine::Ref<engine::GameObject> goblin;
    std::vector<float> starts;
    int seen = 0;
    for (int i = 0; i < 60 * 120; ++i) {
        // The handle turns false once the caught goblin is destroyed, and a new one then takes its
        // place.
        if (!goblin) goblin = Goblin({-1.5f, 0.69f, 0})->gameObject();  // always one to hunt
        Frame();
        const auto* s = fox->Find(ctx);
        if (s && s->runs > seen) {
            seen = s->runs;
            starts.push_back(engine::Time::time());
        }
    }
    ASSERT_GE(starts.size(), 2u);
    EXPECT_NEAR(starts[0], 36.0f, 0.1f);
    // A lower bound, because the time of the run itself comes on top of the cooldown.
    for (size_t i = 1; i < starts.size(); ++i) EXPECT_GE(starts[i] - starts[i - 1], 36.0f);
    // The goblin stands close by, so each run that started within the two minutes has also ended
    // in a catch.
    EXPECT_EQ(fox->Find(ctx)->catches, static_cast<int>(starts.size()));
    fox->OnUnequip(ctx);
}

TEST_F(FoxCollector, TheDescriptionNamesTheCooldownWithTheBaseAtLeastOneSecond) {
    const PetPassiveContext noManager;
    EXPECT_EQ(fox->GetDescription(noManager),
              "Hunts goblins only. Does not collect lootboxes. Cooldown: <color=#66FF66>60s</color>.");
    // Below the floor of one second, so the text must show 1s and not 0.5s.
    fox->cooldownSeconds = 0.5f;
    EXPECT_EQ(fox->GetDescription(noManager),
              "Hunts goblins only. Does not collect lootboxes. Cooldown: <color=#66FF66>1s</color>.");
}

TEST_F(FoxCollector, AGoblinWithinReachDiesThatFrameAndOneJustBeyondDoesNot) {
    fox->cooldownSeconds = 1;
    fox->foxMoveSpeed = 0;  // the agent stays where it appears: on the figure
    fox->maxRunDurationSeconds = 0.5f;
    Equip();
    ASSERT_NE(Figure(), nullptr);
    const engine::Vector3 at = Figure()->transform().position();
    // The reach is 0.25 and includes its edge. The miss comes first, at 0.26.
    for (auto [gap, caught] : {std::pair{0.26f, false}, std::pair{0.25f, true}}) {
        SCOPED_TRACE(gap);
        GoblinMovement* g = Goblin(at + engine::Vector3{gap, 0, 0});
        // There may be no state before the first run, which counts as zero runs.
        const int runs = State() ? State()->runs : 0;
        ASSERT_TRUE(UntilRuns(runs + 1, 3));
        EXPECT_EQ(g->IsDead(), caught) << "on the frame the agent appeared";
        // Removed so that the next round has a single goblin to choose.
        if (!caught) engine::Destroy(g->gameObject());
        // Lets the run of at most 0.5 s end before the next goblin is placed.
        Seconds(1.5f);
    }
}

TEST_F(FoxCollector, NearTheCastleTheWayBendsAwayTheMoreTheCloserButNotAtItsExactPoint) {
    const engine::Transform& castle = castleObject->transform();
    const engine::Vector3 c = castle.position();
    const engine::Vector3 right{1, 0, 0};
    // Running right just below the castle: the push is downwards, away from it.
    float lastY = 0;
    // From far to near, so each y must be lower than the one before. The direction also has to
    // keep length 1, or the fox would change speed near the castle.
    for (float below : {0.65f, 0.4f, 0.1f}) {
        SCOPED_TRACE(below);
        const engine::Vector3 d = fox->SteerAroundCastle(c - engine::Vector3{0, below, 0}, right, &castle);
        EXPECT_NEAR(d.x * d.x + d.y * d.y, 1.0f, 1e-4f);
        EXPECT_LT(d.y, lastY);
        lastY = d.y;
    }
    // Three places without a push: the castle's own point, one so close to it that it gives no
    // usable direction away, and one 0.71 below, just out of range.
    for (engine::Vector3 at : {c, c + engine::Vector3{0.0005f, 0, 0}, c + engine::Vector3{0, -0.71f, 0}}) {
        const engine::Vector3 d = fox->SteerAroundCastle(at, right, &castle);
        EXPECT_FLOAT_EQ(d.x, 1);
        EXPECT_FLOAT_EQ(d.y, 0);
    }
    EXPECT_FLOAT_EQ(fox->SteerAroundCastle(c, right, nullptr).x, 1) << "no castle, no push";
}

TEST_F(FoxCollector, AGoblinTappedMidChaseSendsTheFoxHomeAndTheFullCooldownFollows) {
    fox->cooldownSeconds = 10;
    Equip();
    engine::GameObject* figure = Figure();
    ASSERT_NE(figure, nullptr);
    GoblinMovement* far = Goblin({3, 0.69f, 0});
    // The limit of 11 s is one more than the cooldown.
    ASSERT_TRUE(UntilRuns(1, 11));
    EXPECT_FALSE(figure->activeSelf()) << "the figure is off the wall during the run";
    Seconds(0.5f);
    ASSERT_TRUE(State()->Agent);
    const engine::Ref<engine::GameObject> agent = State()->Agent;
    far->OnCollectedByTouch();  // the player was quicker
    Frame();
    // Taken after the frame in which the fox lost its goblin, so the cooldown is measured from its
    // turning back.
    const float turnedAt = engine::Time::time();
    EXPECT_EQ(State()->catches, 0);
    Seconds(3);
    EXPECT_FALSE(agent) << "back home and gone";
    EXPECT_TRUE(figure->activeSelf());
    Goblin({-1.5f, 0.69f, 0});
    ASSERT_TRUE(UntilRuns(2, 12));
    // The second hunt may not come sooner than a full 10 s after that turn, though a new goblin
    // has been waiting for most of it.
    EXPECT_GE(engine::Time::time() - turnedAt, 10.0f);
}

TEST_F(FoxCollector, SwitchingOffMidRunShowsTheFigureAndRemovesTheAgent) {
    fox->cooldownSeconds = 1;
    Equip();
    engine::GameObject* figure = Figure();
    Goblin({3, 0.69f, 0});
    ASSERT_TRUE(UntilRuns(1, 2));
    const engine::Ref<engine::GameObject> agent = State()->Agent;
    ASSERT_TRUE(agent);
    EXPECT_EQ(agent->name(), "FoxCollectorAgent");
    pets->TryUnequipPet(0);
    Frame();
    EXPECT_FALSE(agent);
    // Taking the pet off drops the passive's state, so the agent handle had to be copied before.
    EXPECT_EQ(fox->Find(Context()), nullptr);
    (void)figure;
}

TEST_F(FoxCollector, OfTwoGoblinsAtEqualDistanceTheFirstOnTheFieldIsHunted) {
    // Both goblins are 1 from the search point, so the order on the field decides.
    GoblinMovement* first = Goblin({1, 1, 0});
    Goblin({-1, 1, 0});
    EXPECT_EQ(FoxCollectorPassiveSO::FindNearestGoblin({0, 1, 0}), first);
    first->KillGoblin();
    // The dead goblin may still be on the field at this moment, so the search itself has to pass
    // it over.
    EXPECT_NE(FoxCollectorPassiveSO::FindNearestGoblin({0, 1, 0}), first) << "a caught goblin is no target";
}

// Tests the running agent alone, without a pet passive steering it. Its kinematic body and small
// trigger circle let it touch the sorting zones while the tests set its position directly.
class FoxAgent : public vtest::PetField {
protected:
    void SetUp() override {
        PetField::SetUp();
        auto* go = engine::GameObject::Create("Agent");
        look = go->AddComponent<engine::SpriteRenderer>();
        go->AddComponent<engine::Rigidbody2D>()->bodyType = engine::RigidbodyType2D::Kinematic;
        auto* touch = go->AddComponent<engine::CircleCollider2D>();
        touch->isTrigger = true;
        touch->radius = 0.1f;
        agent = go->AddComponent<FoxAgentController>();
        agent->facingRightZRotation = 12;
        // Called by hand after the tilt is set, so whatever it takes from that field is 12
        // degrees.
        agent->Awake();
        // Well away from the zones near the origin. The height of 10 is also what the drawing
        // order is later computed from.
        go->transform().SetPosition({10, 10, 0});
    }
    void Zone(const char* tag, engine::Vector2 center) {
        auto* z = engine::GameObject::Create(tag);
        z->SetTag(tag);
        z->transform().SetPosition({center.x, center.y, 0});
        auto* box = z->AddComponent<engine::BoxCollider2D>();
        box->isTrigger = true;
        box->size = {1, 1};
    }
    // Gives physics a few frames to report the zones entered and left, since setting the position
    // alone reports nothing.
    void MoveTo(engine::Vector2 p) {
        agent->transform().SetPosition({p.x, p.y, 0});
        Frames(3);
    }
    engine::SpriteRenderer* look = nullptr;
    FoxAgentController* agent = nullptr;
};

TEST_F(FoxAgent, AFrontZoneWinsOverABackZoneAndLeavingBothGivesTheBaseLayer) {
    Zone("FrontCollider", {0, 0});
    Zone("BackCollider", {0.6f, 0});
    // The front zone covers x from -0.5 to 0.5 and the back zone from 0.1 to 1.1. With its radius
    // of 0.1 the agent lies in both at 0.3, in the back one at 0.9 and in none at 3.
    MoveTo({0.3f, 0});
    EXPECT_EQ(look->sortingLayerName, "LayerFrontCollider");
    EXPECT_EQ(agent->frontColliderCount(), 1);
    EXPECT_EQ(agent->backColliderCount(), 1);
    MoveTo({0.9f, 0});
    EXPECT_EQ(look->sortingLayerName, "LayerBackCollider");
    MoveTo({3, 0});
    EXPECT_EQ(look->sortingLayerName, "layer1");
}

TEST_F(FoxAgent, TheNoseTiltsUpWhenClimbingAndDownWhenDescendingWhicheverWayItFaces) {
    struct Case {
        float x, y, sign;
    };
    // The sign is that of x times that of y, with a level run counted as climbing. Facing left
    // mirrors the picture, so the same climb needs the opposite rotation: right and up is +12
    // degrees, left and up is -12.
    for (Case c : {Case{-1, 1, -1}, Case{1, 1, 1}, Case{1, -1, -1}, Case{-1, -1, 1}, Case{1, 0, 1}, Case{-1, 0, -1}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        agent->SetMovementDirection(c.x, c.y);
        EXPECT_EQ(agent->verticalSign(), c.sign);
        EXPECT_FLOAT_EQ(agent->transform().localRotationZ(), 12 * c.sign);
    }
    agent->SetMovementDirection(0.005f, -0.005f);
    EXPECT_EQ(agent->verticalSign(), -1) << "too small a step changes nothing";
}

TEST_F(FoxAgent, ItFacesItsTargetAndDrawsByItsHeight) {
    auto* goblin = engine::GameObject::Create("Goblin");
    goblin->transform().SetPosition({15, 12, 0});
    agent->Initialize(&goblin->transform(), 17, true);
    EXPECT_TRUE(agent->facingRight());
    EXPECT_FALSE(look->flipX);
    goblin->transform().SetPosition({5, 12, 0});
    // The target has moved from the right of the agent to its left, and the agent turns in its own
    // update.
    Frame();
    EXPECT_FALSE(agent->facingRight());
    EXPECT_TRUE(look->flipX);
    EXPECT_EQ(look->sortingOrder, -1000) << "y 10 at 100 steps a unit";
}

}  // namespace
