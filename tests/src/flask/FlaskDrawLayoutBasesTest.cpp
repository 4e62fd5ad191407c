// Where the draw screen's pieces rest: the first value given stays, and a layout is worked
// out again only for a new screen size.
#include <gtest/gtest.h>

#include "flask/FlaskDrawLayoutBases.h"

namespace {

TEST(FlaskDrawLayoutBasesTest, TheFirstRestingPlaceStaysWhateverTheLayoutMovedSince) {
    FlaskDrawLayoutBases bases;
    EXPECT_EQ(bases.CardRow({0, -40}), (engine::Vector2{0, -40}));
    EXPECT_EQ(bases.CardRow({0, 120}), (engine::Vector2{0, -40})) << "a lifted row returns to where it rested";
    EXPECT_EQ(bases.RerollRowTop({0, -10}), (engine::Vector2{0, -10}));
    EXPECT_EQ(bases.RerollRowTop({0, -90}), (engine::Vector2{0, -10}));
    const auto& rest = bases.LevelPanelRest({{1, 1, 1}, {12, 0}});
    EXPECT_EQ(rest.offsetMin, (engine::Vector2{12, 0}));
    const auto& again = bases.LevelPanelRest({{0.8f, 0.8f, 0.8f}, {40, 0}});
    EXPECT_EQ(again.scale, (engine::Vector3{1, 1, 1})) << "the tablet scale is not taken as the rest";
}

TEST(FlaskDrawLayoutBasesTest, OnlyANewScreenSizeAsksForTheLayoutAgain) {
    FlaskDrawLayoutBases bases;
    EXPECT_TRUE(bases.ScreenChanged(720, 1280)) << "never laid out";
    bases.RememberScreen(720, 1280);
    EXPECT_FALSE(bases.ScreenChanged(720, 1280));
    EXPECT_TRUE(bases.ScreenChanged(1280, 720));
    EXPECT_TRUE(bases.ScreenChanged(720, 1600));
}

}  // namespace
