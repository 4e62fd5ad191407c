#include "app/boot/SceneParts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;

// Parts run by ascending order; parts of one order run in the order they were added,
// whatever came between them.
TEST(SceneParts, RunByOrderAndThenByAddition) {
    const char* scene = "PartsOrderScene";
    auto none = [](engine::Scene&) {};
    MyGame::SceneParts::Add(scene, 20, "b1", none);
    MyGame::SceneParts::Add(scene, 10, "a1", none);
    MyGame::SceneParts::Add(scene, 20, "b2", none);
    MyGame::SceneParts::Add(scene, 30, "c1", none);
    MyGame::SceneParts::Add(scene, 10, "a2", none);
    MyGame::SceneParts::Add(scene, 20, "b3", none);
    MyGame::SceneParts::Add(scene, -5, "first", none);
    EXPECT_THAT(MyGame::SceneParts::Names(scene), ElementsAre("first", "a1", "a2", "b1", "b2", "b3", "c1"));
}

}  // namespace
