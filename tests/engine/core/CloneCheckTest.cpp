/*
 * Builds a template whose component keeps references into its own tree, copies it, and reads what
 * the clone check reports. Keeper's flags decide which references its OnCloned maps, so a test
 * breaks one mapping and compares the message, or leaves nothing forgotten and expects silence.
 * The fixture puts its own report sink in place before a test and restores the former one
 * afterwards. References must be set before Instantiate, because the copy starts from the
 * template's values.
 */
#include "engine/core/CloneCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class Target : public Behaviour<Target> {};

// Keeps references; remaps only what it is told to, as a careless OnCloned would.
class Keeper : public Behaviour<Keeper> {
public:
    Ref<GameObject> object;
    Ref<Target> target;
    std::vector<Ref<Target>> targets;
    // The defaults make OnCloned map every reference; a test clears one flag to leave that
    // reference aimed at the template.
    bool mapObject = true, mapTarget = true, mapTargets = true, keepObject = false;
    void OnCloned(const CloneMap& map) override {
        // Marks the member as left on purpose, so its unmapped value is not taken for a forgotten
        // one.
        if (keepObject) map.KeepOriginal(object);
        if (mapObject) object = map.Map(object);
        if (mapTarget) target = map.Map(target);
        if (mapTargets) {
            // Rebuilt rather than mapped in place: the old elements go while the check watches.
            std::vector<Ref<Target>> mapped;
            for (const auto& t : targets) mapped.push_back(map.Map(t));
            targets = std::move(mapped);
        }
    }
};

// Copies another template while it is itself being copied.
class Spawner : public Behaviour<Spawner> {
public:
    Ref<GameObject> other;
    Ref<GameObject> spawned;
    // Runs while the outer copy is still being made, so one copy is nested in another; spawned
    // keeps the inner one for the test to look at.
    void OnCloned(const CloneMap&) override { spawned = Instantiate(other.get()); }
};

class CloneCheckTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
#ifdef NDEBUG
        // GTEST_SKIP returns from SetUp, so previous_ stays empty here; TearDown tests for that
        // before restoring.
        GTEST_SKIP() << "the clone check runs in debug builds only";
#endif
        previous_ = SetCloneCheckReport([this](std::string_view m) { reports.emplace_back(m); });
    }
    void TearDown() override {
        // The installed sink captures this fixture, so it must be replaced before the fixture
        // goes.
        if (previous_) SetCloneCheckReport(std::move(previous_));
        EngineTest::TearDown();
    }

    // A template "Tower" with a child "Tower/Roof" that holds a Target and the Keeper.
    Keeper* BuildTower() {
        tower = GameObject::CreateTemplate("Tower");
        GameObject* roof = GameObject::Create("Roof", &tower->transform());
        auto* keeper = roof->AddComponent<Keeper>();
        roofTarget = roof->AddComponent<Target>();
        keeper->object = tower;
        keeper->target = roofTarget;
        // The same target twice, so the list counts 2 references with one object behind them.
        keeper->targets = {roofTarget, roofTarget};
        return keeper;
    }

    std::vector<std::string> reports;
    GameObject* tower = nullptr;
    Target* roofTarget = nullptr;

private:
    CloneCheckReport previous_;
};

TEST_F(CloneCheckTest, AForgottenMemberIsReportedWithItsComponentObjectAndOffset) {
    Keeper* keeper = BuildTower();
    keeper->mapTarget = false;

    GameObject* copy = Instantiate(tower);
    auto* copied = copy->transform().Find("Roof")->gameObject()->GetComponent<Keeper>();
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(reports.size(), 1u);
    // The report names a member by its byte distance from the start of the component, so the
    // expected number is measured on the copy instead of being written down.
    const auto offset = reinterpret_cast<const char*>(&copied->target) - reinterpret_cast<const char*>(copied);
    EXPECT_EQ(reports[0], "Instantiate 'Tower': the copy of Keeper on 'Tower/Roof' keeps its member at +" +
                              std::to_string(offset) +
                              " pointing at the original's Target on 'Tower/Roof'; map it in OnCloned");
    EXPECT_EQ(copied->target.get(), roofTarget);  // the fault it found: the copy still aims at the template
}

TEST_F(CloneCheckTest, AForgottenListIsReportedOnceWithItsCount) {
    Keeper* keeper = BuildTower();
    keeper->mapTargets = false;

    Instantiate(tower);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "Instantiate 'Tower': the copy of Keeper on 'Tower/Roof' keeps a container it holds "
                          "(2 references) pointing at the original's Target on 'Tower/Roof'; map it in OnCloned");
}

TEST_F(CloneCheckTest, MappedReferencesAndOutsideObjectsAreNotReported) {
    Keeper* keeper = BuildTower();
    GameObject* outside = GameObject::Create("Wall");
    auto* outsideTarget = outside->AddComponent<Target>();
    // Mapping hands back an object outside the copied tree unchanged, so this third element must
    // come out the same in the copy.
    keeper->targets.push_back(outsideTarget);

    GameObject* copy = Instantiate(tower);
    EXPECT_TRUE(reports.empty()) << reports.front();
    auto* copied = copy->transform().Find("Roof")->gameObject()->GetComponent<Keeper>();
    EXPECT_EQ(copied->object.get(), copy);
    EXPECT_EQ(copied->targets.back().get(), outsideTarget);

    // Left unmapped, a reference outside the tree is still nobody's fault.
    keeper->targets = {outsideTarget};
    keeper->object = outside;
    keeper->mapObject = keeper->mapTargets = false;
    Instantiate(tower);
    EXPECT_TRUE(reports.empty()) << reports.front();

    // Nor one kept on the template on purpose.
    keeper->object = tower;
    keeper->keepObject = true;
    GameObject* again = Instantiate(tower);
    EXPECT_TRUE(reports.empty()) << reports.front();
    EXPECT_EQ(again->transform().Find("Roof")->gameObject()->GetComponent<Keeper>()->object.get(), tower);
}

TEST_F(CloneCheckTest, ACopyMadeDuringAnotherCopyIsCheckedOnItsOwn) {
    Keeper* keeper = BuildTower();
    keeper->mapObject = false;
    GameObject* gate = GameObject::CreateTemplate("Gate");
    gate->AddComponent<Spawner>()->other = tower;

    GameObject* copy = Instantiate(gate);
    ASSERT_NE(copy->GetComponent<Spawner>()->spawned.get(), nullptr);
    // Two copies were made, yet only Tower's leaves a reference behind: its Keeper skips mapping
    // object, while Gate's reference to Tower points outside Gate's own tree.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("Instantiate 'Tower': the copy of Keeper on 'Tower/Roof'"), std::string::npos);
    EXPECT_NE(reports[0].find("pointing at the original's 'Tower'"), std::string::npos);
}

}  // namespace
