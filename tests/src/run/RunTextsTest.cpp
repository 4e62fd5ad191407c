// The world line is built again only when the world or its format moved.
#include <gtest/gtest.h>

#include "run/RunTexts.h"

namespace {

TEST(RunTextsPart, TheWorldLineIsCurrentForTheWorldAndFormatItWasBuiltFrom) {
    RunTexts texts;
    EXPECT_FALSE(texts.StageLineCurrent(1, "World {0}-{1}")) << "nothing built yet";
    texts.SetStageLine("World 1-3", "World {0}-{1}", 3);
    EXPECT_TRUE(texts.StageLineCurrent(3, "World {0}-{1}"));
    EXPECT_FALSE(texts.StageLineCurrent(4, "World {0}-{1}"));
    EXPECT_FALSE(texts.StageLineCurrent(3, "Eternal {0}-{1}")) << "the eternal run's format";
    EXPECT_EQ(texts.StageLine(), "World 1-3");
}

}  // namespace
