/*
 * Checks the table of layer names and the bit masks built from it, including that an engine reset
 * drops names the game added but keeps the built-in ones.
 */
#include "engine/physics/LayerMask.h"

#include <gtest/gtest.h>

#include "support/EngineFixture.h"

using namespace engine;

namespace {

class LayerMaskTest : public vtest::EngineTest {};

TEST_F(LayerMaskTest, NamesMapToBitsAndResetForgetsTheGamesNames) {
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
    ASSERT_TRUE(LayerMask::SetLayerName(8, "Enemy"));
    ASSERT_TRUE(LayerMask::SetLayerName(31, "Pickup"));
    // The unknown name adds no bit, leaving bits 8 and 31. The shifts are unsigned because bit 31
    // is the sign bit of an int.
    EXPECT_EQ(LayerMask::GetMask({"Enemy", "Pickup", "Missing"}), static_cast<int>((1u << 8) | (1u << 31)));
    EXPECT_TRUE(LayerMask(LayerMask::GetMask({"Pickup"})).Contains(31));
    EXPECT_FALSE(LayerMask(LayerMask::Everything).Contains(32));
    EXPECT_EQ(LayerMask::LayerToName(8), "Enemy");
    EXPECT_EQ(LayerMask::NameToLayer("enemy"), -1) << "names compare exactly";

    EXPECT_FALSE(LayerMask::SetLayerName(9, "Enemy")) << "one name, one layer";
    EXPECT_FALSE(LayerMask::SetLayerName(32, "Far"));

    Application::ResetForTests();
    EXPECT_EQ(LayerMask::NameToLayer("Enemy"), -1);
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
}

}  // namespace
