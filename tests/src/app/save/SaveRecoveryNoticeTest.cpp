/*
 * Opens a default store on an unreadable or a healthy file and checks whether the player is told.
 * Opening decides the outcome: a corrupt file is moved aside, and ShowIfNeeded() then builds a
 * single notice that names the copy. Pressing OK removes the notice and ends the report for that
 * store.
 */
#include "app/save/SaveRecoveryNotice.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "engine/data/TempDir.h"
#include "engine/core/GameObject.h"
#include "engine/data/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "support/EngineFixture.h"

namespace {

class SaveRecoveryNoticeTest : public vtest::EngineTest {
protected:
    void TearDown() override {
        // The default store outlives a test unless it is dropped here, and it must let go of its
        // file before dir_ removes the folder.
        engine::PrefStore::SetDefault(nullptr);
        vtest::EngineTest::TearDown();
    }
    void OpenDefault() {
        auto store = std::make_unique<engine::PrefStore>();
        ASSERT_TRUE(store->Open(dir_.Path() + "/prefs.db"));
        engine::PrefStore::SetDefault(std::move(store));
    }
    engine::testing::TempDir dir_;
};

// The store once moved a corrupt save aside without a word to the player.
TEST_F(SaveRecoveryNoticeTest, AnUnreadableSaveIsToldOnceAndGoneAfterOk) {
    // 4096 bytes of one letter cannot be a database, yet OpenDefault() still expects Open() to
    // succeed, on a new store.
    std::ofstream(dir_.Path() + "/prefs.db", std::ios::binary) << std::string(4096, 'G');
    OpenDefault();
    SaveRecoveryNotice* notice = SaveRecoveryNotice::ShowIfNeeded();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(SaveRecoveryNotice::ShowIfNeeded(), notice) << "one notice, not two";
    const std::string& text = notice->messageLabel->text();
    EXPECT_NE(text.find("could not be read"), std::string::npos) << text;
    EXPECT_NE(text.find("\"prefs.db.corrupt.1\""), std::string::npos) << text;

    notice->okButton->onClick.Raise();
    // The click only asks for the removal; the object is gone after the next frame.
    Frame();
    EXPECT_EQ(SaveRecoveryNotice::Instance, nullptr);
    EXPECT_EQ(engine::GameObject::Find("SaveRecoveryNotice"), nullptr);
    EXPECT_EQ(SaveRecoveryNotice::ShowIfNeeded(), nullptr) << "dismissed for good";
}

TEST_F(SaveRecoveryNoticeTest, AHealthyOrNewSaveShowsNothing) {
    OpenDefault();
    EXPECT_EQ(SaveRecoveryNotice::ShowIfNeeded(), nullptr);
    engine::PrefStore::Default().SetInt("x", 1);
    ASSERT_TRUE(engine::PrefStore::Default().Flush());
    OpenDefault();
    EXPECT_EQ(SaveRecoveryNotice::ShowIfNeeded(), nullptr);
}

}  // namespace
