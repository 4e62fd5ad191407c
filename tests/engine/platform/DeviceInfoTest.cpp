/*
 * Checks that device facts are read from the operating system by default, and that values set by a
 * test replace them until the application is reset.
 */
#include "engine/platform/DeviceInfo.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/EngineFixture.h"

using namespace engine;

namespace {

using DeviceInfoTest = vtest::EngineTest;

TEST_F(DeviceInfoTest, FactsComeFromTheOsWithGraphicsMemoryUnknown) {
    DeviceFacts f = DeviceInfo::FromOs();
    EXPECT_GE(f.processorCount, 1);
    // The standard library may return 0 when it cannot tell the thread count, whereas
    // processorCount must still be at least 1, so the two are compared only when the count is
    // known.
    if (std::thread::hardware_concurrency() > 0) {
        EXPECT_EQ(f.processorCount, static_cast<int>(std::thread::hardware_concurrency()));
    }
    EXPECT_GT(f.systemMemoryMB, 64);
    EXPECT_EQ(f.graphicsMemoryMB, 0);
    EXPECT_EQ(f.appVersion, VELLISK_VERSION);
}

TEST_F(DeviceInfoTest, TestsCanPretendToBeAnotherDeviceUntilReset) {
    DeviceInfo::SetFacts(DeviceFacts{4, 3072, 1024, "9.9.9"});
    EXPECT_EQ(DeviceInfo::processorCount(), 4);
    EXPECT_EQ(DeviceInfo::systemMemoryMB(), 3072);
    EXPECT_EQ(DeviceInfo::graphicsMemoryMB(), 1024);
    EXPECT_EQ(DeviceInfo::appVersion(), "9.9.9");
    Application::ResetForTests();
    EXPECT_EQ(DeviceInfo::graphicsMemoryMB(), 0);
}

}  // namespace
