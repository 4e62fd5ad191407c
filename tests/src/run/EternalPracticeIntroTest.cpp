// The preparation phase's dummies: the target count stands under the world root and a
// fallen one is replaced; each new one keeps 0.1 from the last for up to six redraws, and
// only the portal area moves them off its portals; stopping sends them all back.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "engine/math/Vector.h"
#include "run/EternalPracticeIntro.h"
#include "src/combat/enemy/EnemyProbe.h"
#include "src/run/RunTestField.h"

namespace {

// The area's random points come from a script (then its last point again); the routine runs
// on the spawner.
class DummyHost final : public EternalPracticeIntro::Host {
public:
    DummyHost(EnemySpawnerBody* runner, engine::Collider2D* area, engine::GameObject* world)
        : runner_(runner), area_(area), world_(world) {}
    // Mutable because the area's point call is const and yet uses up the script.
    mutable std::deque<engine::Vector2> points;
    bool portalArea = false;
    // Counts each point asked for, so a dummy's first draw is in it as well as its redraws.
    mutable int draws = 0;

    const engine::Collider2D* DummyArea() const override { return area_; }
    bool IsPortalArea(const engine::Collider2D*) const override { return portalArea; }
    engine::Vector3 RandomPointIn(const engine::Collider2D*) const override {
        ++draws;
        engine::Vector2 p = points.empty() ? engine::Vector2{3, 0} : points.front();
        // The last point stays in the script, so a script of one point answers every further draw
        // with that point. An empty script gives (3, 0).
        if (points.size() > 1) points.pop_front();
        return {p.x, p.y, 0};
    }
    engine::Vector2 PortalPlaceIn(const engine::Collider2D*, const engine::GameObject*,
                                  engine::Vector2 fallback) const override {
        return {fallback.x, fallback.y + 10};  // off the portals: recognisably moved
    }
    engine::GameObject* WorldRoot() const override { return world_; }
    engine::RoutineHandle StartHostRoutine(engine::Routine routine) override {
        return runner_->StartRoutine(std::move(routine));
    }
    void StopHostRoutine(engine::RoutineHandle& handle) override { runner_->StopRoutine(handle); }

private:
    EnemySpawnerBody* runner_;
    engine::Collider2D* area_;
    engine::GameObject* world_;
};

class EternalPracticeIntroTest : public runtest::RunField {
protected:
    // The spawner must exist before the host is built, because the host takes the pointer at
    // construction and runs its routines on it.
    void SetUp() override {
        RunField::SetUp();
        MakeSpawner();
        host = std::make_unique<DummyHost>(spawner, panel, worldRoot);
        intro.SetDummyTemplate(MakeTemplate("PracticeDummy"));
    }
    // Enter has to come before StartDummies: a loop started while the phase is not entered ends at
    // once and places nothing. The frame lets the routine place its dummies before a test looks.
    void Begin() {
        intro.Enter();
        intro.StartDummies(*host);
        Frame(kDt);
    }
    // Places come in the order of the dummy list, so index 1 is the dummy that was placed against
    // index 0.
    std::vector<engine::Vector2> Places() const {
        std::vector<engine::Vector2> out;
        for (const auto& d : intro.Dummies()) {
            const engine::Vector3 p = d->transform().position();
            out.push_back({p.x, p.y});
        }
        return out;
    }

    EternalPracticeIntro intro;
    std::unique_ptr<DummyHost> host;
};

TEST_F(EternalPracticeIntroTest, TheTargetCountStandsAFallenDummyIsReplacedAndStopSendsThemBack) {
    intro.SetConcurrentDummyCount(3);
    // Three points for the first dummies and a fourth for the replacement. Each lies at least 1
    // from the one before, well over 0.1, so no redraw uses up a point.
    host->points = {{3, 0}, {3, 1}, {3, 2}, {3, -1}};
    Begin();
    ASSERT_EQ(intro.Dummies().size(), 3u);
    for (const auto& d : intro.Dummies()) {
        EXPECT_EQ(d->transform().parent(), &worldRoot->transform());
        EXPECT_TRUE(d->activeInHierarchy());
    }
    EXPECT_EQ(spawnerprobe::CurrentEnemyCount(spawner), 0) << "dummies are never registered";

    engine::Ref<engine::GameObject> shot = intro.Dummies()[0];
    enemyprobe::Die(shot->GetComponent<EnemyMovement>());
    Frame(kDt);
    Frame(kDt);
    ASSERT_EQ(intro.Dummies().size(), 3u);
    // The count alone would not show a replacement, as a fallen dummy still in the list would also
    // make three.
    for (const auto& d : intro.Dummies()) EXPECT_FALSE(d->GetComponent<EnemyMovement>()->isDead);

    // Copied before Stop, which empties the phase's own list; the copy is what shows where the
    // objects went.
    std::vector<engine::Ref<engine::GameObject>> standing = intro.Dummies();
    intro.Stop(*host);
    EXPECT_FALSE(intro.Active());
    EXPECT_TRUE(intro.Dummies().empty());
    // Passes for a reference that has gone empty and for an object that is merely switched off.
    for (const auto& d : standing) EXPECT_FALSE(d && d->activeInHierarchy());
    Frame(kDt);
    EXPECT_TRUE(intro.Dummies().empty()) << "the loop stopped with the phase";
}

TEST_F(EternalPracticeIntroTest, ANewDummyKeepsAwayFromTheLastForSixRedraws) {
    const struct {
        const char* what;
        std::deque<engine::Vector2> points;
        engine::Vector2 second;
        // One draw for the first dummy, one for the second, then the redraws. In the second case
        // (3, 0.05) and (3.05, 0) both lie 0.05 from (3, 0) and are refused: 1 + 1 + 2 = 4. In the
        // third every point is the same: 1 + 1 + 6 = 8, and the last one is taken although it is
        // too near.
        int draws;
    } cases[] = {
        {"far at once", {{3, 0}, {3, 1}}, {3, 1}, 2},
        {"two redraws", {{3, 0}, {3, 0.05f}, {3.05f, 0}, {3, 1}}, {3, 1}, 4},
        {"gives up after six", {{3, 0}, {3, 0}}, {3, 0}, 8},
    };
    for (const auto& c : cases) {
        // Clears the dummies of the case before, so that Places holds just this case's two. On the
        // first pass it runs with nothing started.
        intro.Stop(*host);
        host->points = c.points;
        host->draws = 0;
        intro.SetConcurrentDummyCount(2);
        Begin();
        const std::vector<engine::Vector2> at = Places();
        ASSERT_EQ(at.size(), 2u) << c.what;
        EXPECT_NEAR(at[1].x, c.second.x, 1e-4f) << c.what;
        EXPECT_NEAR(at[1].y, c.second.y, 1e-4f) << c.what;
        EXPECT_EQ(host->draws, c.draws) << c.what;
    }
}

TEST_F(EternalPracticeIntroTest, OnlyThePortalAreaMovesDummiesOffItsPortals) {
    intro.SetConcurrentDummyCount(1);
    host->points = {{3, 0}};
    host->portalArea = true;
    Begin();
    ASSERT_EQ(Places().size(), 1u);
    // The drawn point (3, 0) comes back from the host's portal step as (3, 10), so a y of 10 shows
    // that the step was used.
    EXPECT_NEAR(Places()[0].y, 10, 1e-4f);
}

TEST_F(EternalPracticeIntroTest, WithoutATemplateOrOnceStoppedNothingComes) {
    intro.SetDummyTemplate(nullptr);
    Begin();
    EXPECT_TRUE(intro.Dummies().empty());
    // A missing template leaves the phase itself running; there is just nothing to place.
    EXPECT_TRUE(intro.Active());
    intro.Stop(*host);
    intro.SetDummyTemplate(MakeTemplate("PracticeDummy2"));
    intro.StartDummies(*host);  // not entered: the loop ends at once
    Frame(kDt);
    EXPECT_TRUE(intro.Dummies().empty());
}

}  // namespace
