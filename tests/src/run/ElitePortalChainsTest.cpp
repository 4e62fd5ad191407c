// The portal chains' bookkeeping: a chain is taken once, a chain that ended forgets itself,
// and stopping a portal's flights stops only the ones to or from it.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "run/ElitePortalBurstFx.h"
#include "run/ElitePortalChains.h"
#include "support/EngineFixture.h"

namespace {

class ElitePortalChainsTest : public vtest::EngineTest {
protected:
    // Builds a flight on an object of its own. Only the two ends matter to these tests, so the
    // other references stay null.
    ElitePortalBurstFx* Fly(engine::GameObject* from, engine::GameObject* to) {
        auto* go = engine::GameObject::Create("ElitePortalBurstFx");
        auto* fx = go->AddComponent<ElitePortalBurstFx>();
        fx->Configure(from, to, &go->transform(), nullptr, nullptr, nullptr, "layer1", 0.26f, 0.18f, 0.0f, 1.0f,
                      engine::Color::White(), engine::Color::White(), 4);
        return fx;
    }
    ElitePortalChains chains;
};

// Chains are kept under an integer key. Taking one moves it out and leaves nothing behind, so a
// second take returns an empty optional; forgetting drops it without handing it over.
TEST_F(ElitePortalChainsTest, AChainIsTakenOnceAndAnEndedOneForgetsItself) {
    chains.SetChain(7, {});
    chains.SetChain(9, {});
    EXPECT_TRUE(chains.TakeChain(7).has_value());
    EXPECT_FALSE(chains.TakeChain(7).has_value()) << "already taken";
    chains.ForgetChain(9);
    EXPECT_FALSE(chains.TakeChain(9).has_value());
    chains.SetChain(1, {});
    chains.SetChain(2, {});
    EXPECT_EQ(chains.TakeAllChains().size(), 2u);
    EXPECT_TRUE(chains.TakeAllChains().empty());
}

TEST_F(ElitePortalChainsTest, StoppingAPortalsFlightsLeavesTheOthersInTheAir) {
    auto* a = engine::GameObject::Create("A");
    auto* b = engine::GameObject::Create("B");
    auto* c = engine::GameObject::Create("C");
    // The three flights form a ring, so B is the target of one and the source of another. The refs
    // let the test ask a flight for its state after the chains have let go of it.
    engine::Ref<ElitePortalBurstFx> ab = Fly(a, b), bc = Fly(b, c), ca = Fly(c, a);
    chains.AddFlight(ab.get());
    chains.AddFlight(bc.get());
    chains.AddFlight(ca.get());
    // Either end counts as a match, so AB and BC are finished and leave the list, while CA moves
    // up to index 0, neither finished nor landed.
    chains.StopFlightsOf(b);
    ASSERT_EQ(chains.FlightCount(), 1u);
    EXPECT_EQ(chains.Flight(0), ca.get());
    EXPECT_TRUE(ab->IsFinished());
    EXPECT_TRUE(bc->IsFinished());
    EXPECT_FALSE(ca->IsFinished());
    EXPECT_FALSE(ca->Landed());

    // A second flight joins, so StopAllFlights has more than one to end and must leave the list
    // empty.
    chains.AddFlight(Fly(a, c));
    chains.StopAllFlights();
    EXPECT_EQ(chains.FlightCount(), 0u);
    EXPECT_TRUE(ca->IsFinished());
}

}  // namespace
