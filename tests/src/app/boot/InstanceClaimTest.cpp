// What a one-of component keeps of its instance claim: won, lost or never tried (a component
// that never woke), and its teardown apart from either.
#include "app/boot/InstanceClaim.h"

#include <gtest/gtest.h>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "support/EngineFixture.h"

namespace {

// Claims as the game's one-of rooms do and keeps what it learnt.
class OneOfAKind : public SingletonBehaviour<OneOfAKind> {
public:
    void Awake() override { woke = claim.Record(ClaimInstance()); }
    void OnDestroy() override {
        if (!claim.Held()) return;
        claim.BeginTearDown();
        ReleaseInstance();
    }
    InstanceClaim claim;
    bool woke = false;
};

TEST(InstanceClaim, AClaimIsHeldLostOrNeverTried) {
    InstanceClaim claim;
    EXPECT_FALSE(claim.Held());
    EXPECT_FALSE(claim.Lost());
    EXPECT_FALSE(claim.TearingDown());

    EXPECT_TRUE(claim.Record(true));
    EXPECT_TRUE(claim.Held());
    EXPECT_FALSE(claim.Lost());

    EXPECT_FALSE(claim.Record(false));
    EXPECT_FALSE(claim.Held());
    EXPECT_TRUE(claim.Lost());
}

TEST(InstanceClaim, TearingDownLeavesTheOutcomeAsItWas) {
    InstanceClaim claim;
    claim.Record(true);
    claim.BeginTearDown();
    EXPECT_TRUE(claim.TearingDown());
    EXPECT_TRUE(claim.Held()) << "a manager going away still answers as the one in the game";
    InstanceClaim copy = claim;  // a copied component carries both
    EXPECT_TRUE(copy.Held());
    EXPECT_TRUE(copy.TearingDown());
}

class InstanceClaimScene : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    }
    static OneOfAKind* Make(bool active = true) {
        auto* go = engine::GameObject::Create("OneOfAKind");
        go->SetActive(active);
        return go->AddComponent<OneOfAKind>();
    }
};

TEST_F(InstanceClaimScene, TheSecondOneLosesTheNeverWokenOneNeitherWinsNorLoses) {
    OneOfAKind* first = Make();
    OneOfAKind* second = Make();
    OneOfAKind* asleep = Make(false);
    EXPECT_TRUE(first->claim.Held());
    EXPECT_TRUE(second->claim.Lost());
    EXPECT_FALSE(second->woke);
    EXPECT_FALSE(asleep->claim.Held());
    EXPECT_FALSE(asleep->claim.Lost());
    EXPECT_EQ(OneOfAKind::Instance, first);

    Frame();  // the loser's object is gone; the winner's teardown frees the slot
    engine::Destroy(first->gameObject());
    Frame();
    EXPECT_EQ(OneOfAKind::Instance, nullptr);
    EXPECT_TRUE(Make()->claim.Held()) << "a later one claims the freed slot";
}

}  // namespace
