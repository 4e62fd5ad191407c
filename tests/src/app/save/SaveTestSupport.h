/*
 * A test fixture that wraps the engine fixture's set-up and tear-down with a preference store and
 * data folder of the test's own. Restart() resets the application but leaves both in place, so a
 * test can save, restart and check what is read back.
 */
#pragma once
// A fresh world with an empty in-memory preference store and a private data folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/Files.h"
#include "engine/data/PrefStore.h"
#include "support/EngineFixture.h"

namespace savetest {

class SaveTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        vtest::EngineTest::SetUp();
        engine::PrefStore::SetDefault(nullptr);
        // The process id and test name keep tests that run at the same time out of each other's
        // folders.
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("vellisk-save-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir_);
        std::filesystem::create_directories(dataDir_);
        engine::DataFolder::Set(dataDir_.string());
    }
    void TearDown() override {
        // The engine goes down first, while the test's store and folder are still in place.
        vtest::EngineTest::TearDown();
        engine::PrefStore::SetDefault(nullptr);
        engine::DataFolder::Reset();
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }

    static engine::PrefStore& Store() { return engine::PrefStore::Default(); }
    // A new process on the same store: every static of the save layer starts over.
    static void Restart() { engine::Application::ResetForTests(); }

    void WriteFile(const std::string& name, const std::string& text = "{}") {
        // A failed ASSERT_TRUE returns from this helper only; the calling test runs on.
        ASSERT_TRUE(engine::DataFolder::WriteAtomic(name, text));
    }
    bool FileExists(const std::string& name) const { return std::filesystem::exists(dataDir_ / name); }
    const std::filesystem::path& DataDir() const { return dataDir_; }

    // The keys of a stored "\n"-joined list, sorted.
    static std::vector<std::string> StoredList(const std::string& key) {
        std::vector<std::string> out;
        std::string text = Store().GetString(key);
        size_t start = 0;
        // Empty lines are dropped: "b\n\na" gives a, b. After the last piece start is one past the
        // text's size, which ends the loop.
        while (!text.empty() && start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            if (end > start) out.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    std::filesystem::path dataDir_;
};

}  // namespace savetest
