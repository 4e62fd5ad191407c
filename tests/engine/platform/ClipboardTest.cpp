/*
 * Checks that clipboard text stays in memory until a complete backend is installed, and goes
 * through that backend until it is reset. The backend is static state, so the fixture resets it
 * after each test.
 */
#include "engine/platform/Clipboard.h"

#include <gtest/gtest.h>

#include "support/EngineFixture.h"

using namespace engine;

namespace {

class ClipboardTest : public vtest::EngineTest {
protected:
    void TearDown() override {
        Clipboard::ResetBackend();
        EngineTest::TearDown();
    }
};

TEST_F(ClipboardTest, InMemoryByDefaultAndTheInstalledBackendWhenThereIsOne) {
    EXPECT_FALSE(Clipboard::UsesSystemClipboard());
    Clipboard::SetText("report ✓");
    EXPECT_EQ(Clipboard::GetText(), "report ✓");

    std::string system = "from the desktop";
    // Both callbacks refer to a local variable, so this backend must be removed before the test
    // returns.
    Clipboard::SetBackend({[&] { return system; }, [&](const std::string& t) { system = t; }});
    EXPECT_TRUE(Clipboard::UsesSystemClipboard());
    EXPECT_EQ(Clipboard::GetText(), "from the desktop");
    Clipboard::SetText("copied");
    EXPECT_EQ(system, "copied");

    Clipboard::ResetBackend();
    // The in-memory text was untouched while the backend was in use: "copied" went only to the
    // backend.
    EXPECT_EQ(Clipboard::GetText(), "report ✓");
}

TEST_F(ClipboardTest, AHalfBackendIsRefused) {
    Clipboard::SetBackend({[] { return std::string("x"); }, nullptr});
    EXPECT_FALSE(Clipboard::UsesSystemClipboard());
    Clipboard::SetText("kept");
    EXPECT_EQ(Clipboard::GetText(), "kept");
}

}  // namespace
