#include <gtest/gtest.h>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Keep test output readable; tests that care capture lines themselves.
    engine::Log::SetEchoToStderr(false);
    return RUN_ALL_TESTS();
}
