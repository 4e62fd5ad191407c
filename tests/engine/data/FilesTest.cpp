/*
 * Exercises DataFolder on a real temporary directory: creating the root, replacing files whole,
 * refusing names that could lead outside, and choosing the default place. The root is state shared
 * by the whole process, so the fixture points it at a fresh folder before each test and resets it
 * afterwards. EnvGuard does the same for the environment variables behind the default.
 */
#include "engine/data/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/data/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = temp_.File("data");  // does not exist yet
        DataFolder::Set(root_);
    }
    // Runs before temp_ is destroyed, so the shared root stops naming the temporary folder while
    // that still exists.
    void TearDown() override { DataFolder::Reset(); }

    testing::TempDir temp_;
    std::string root_;
};

// Sets or clears an environment variable for the life of the guard.
class EnvGuard {
public:
    // A null value clears the variable. The name is kept as a pointer, so it must outlive the
    // guard, as the literals used here do.
    EnvGuard(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            // An unset variable and an empty one both leave saved_ empty; this flag lets the
            // destructor tell them apart.
            had_ = true;
            saved_ = old;
        }
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvGuard() {
        if (had_) {
            setenv(name_, saved_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::string saved_;
    bool had_ = false;
};

TEST_F(DataFolderTest, CreatesTheFolderOnFirstUse) {
    EXPECT_FALSE(fs::exists(root_));
    EXPECT_EQ(DataFolder::Root(), root_);
    EXPECT_EQ(DataFolder::Path("prefs.db"), root_ + "/prefs.db");
    EXPECT_TRUE(fs::is_directory(root_));
}

TEST_F(DataFolderTest, WritesAtomicallyAndReadsBack) {
    EXPECT_FALSE(DataFolder::Exists("save.json"));
    EXPECT_FALSE(DataFolder::ReadAll("save.json").has_value());

    ASSERT_TRUE(DataFolder::WriteAtomic("save.json", "first"));
    EXPECT_TRUE(DataFolder::Exists("save.json"));
    EXPECT_EQ(DataFolder::ReadAll("save.json"), "first");

    const std::string big(1 << 20, 'x');
    // The length of 7 is passed because the literal holds a zero byte, at which a plain C string
    // would end after "bin".
    ASSERT_TRUE(DataFolder::WriteAtomic("save.json", std::string("bin\0ary", 7) + big));
    EXPECT_EQ(DataFolder::ReadAll("save.json"), std::string("bin\0ary", 7) + big);
    EXPECT_FALSE(fs::exists(root_ + "/save.json.tmp"));

    ASSERT_TRUE(DataFolder::WriteAtomic("empty.txt", ""));
    // An empty file reads as empty text, which is not the same as the missing value a nonexistent
    // file gives.
    EXPECT_EQ(DataFolder::ReadAll("empty.txt"), "");
}

TEST_F(DataFolderTest, FailedWriteKeepsTheOldContents) {
    ASSERT_TRUE(DataFolder::WriteAtomic("save.json", "old"));
    fs::create_directory(root_ + "/save.json.tmp");  // the temporary file cannot be opened
    LogCapture log;
    // The write fails at its temporary file, before save.json itself is touched, so the old text
    // can still be read below.
    EXPECT_FALSE(DataFolder::WriteAtomic("save.json", "new"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "save.json.tmp"));
    EXPECT_EQ(DataFolder::ReadAll("save.json"), "old");
}

TEST_F(DataFolderTest, DeletesFiles) {
    ASSERT_TRUE(DataFolder::WriteAtomic("a.txt", "1"));
    EXPECT_TRUE(DataFolder::Delete("a.txt"));
    EXPECT_FALSE(DataFolder::Exists("a.txt"));
    EXPECT_TRUE(DataFolder::Delete("a.txt"));  // already gone
    fs::create_directory(root_ + "/dir");
    EXPECT_FALSE(DataFolder::Exists("dir"));  // only regular files count
}

TEST_F(DataFolderTest, RefusesNamesThatLeaveTheFolder) {
    LogCapture log;
    // The last name needs its length, or it would shrink to the valid name "a". "a..b" is refused
    // although it names no parent folder.
    const std::string names[] = {"", ".", "..", "../escape.txt", "sub/file.txt", "/etc/passwd", "a..b",
                                 std::string("a\0b", 3)};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(DataFolder::IsValidFileName(name));
        EXPECT_FALSE(DataFolder::Path(name).has_value());
        EXPECT_FALSE(DataFolder::WriteAtomic(name, "x"));
        EXPECT_FALSE(DataFolder::ReadAll(name).has_value());
        EXPECT_FALSE(DataFolder::Exists(name));
        EXPECT_FALSE(DataFolder::Delete(name));
    }
    EXPECT_TRUE(log.Contains(LogLevel::Error, "refused file name"));
    // Seen from the root, "../escape.txt" would land here, beside the data folder.
    EXPECT_FALSE(fs::exists(temp_.File("escape.txt")));
    EXPECT_TRUE(DataFolder::IsValidFileName("prefs.db"));
    EXPECT_TRUE(DataFolder::IsValidFileName(".hidden"));
}

TEST_F(DataFolderTest, FolderThatCannotBeCreatedFailsCleanly) {
    // A regular file stands where a parent directory is needed, so no folder can be made below it.
    std::ofstream(temp_.File("plain-file")) << "x";
    DataFolder::Set(temp_.File("plain-file") + "/data");
    LogCapture log;
    EXPECT_FALSE(DataFolder::Path("prefs.db").has_value());
    EXPECT_FALSE(DataFolder::WriteAtomic("prefs.db", "x"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot create"));
}

TEST_F(DataFolderTest, DefaultsToXdgDataHome) {
    // Drops the root set by SetUp, so that Root falls back to the environment.
    DataFolder::Reset();
    {
        EnvGuard xdg("XDG_DATA_HOME", "/srv/xdg");
        EXPECT_EQ(DataFolder::Root(), "/srv/xdg/vellisk");
    }
    {
        // A relative XDG_DATA_HOME counts as unset, and the path under HOME is used instead.
        EnvGuard xdg("XDG_DATA_HOME", "relative/ignored");
        EnvGuard home("HOME", "/home/player");
        EXPECT_EQ(DataFolder::Root(), "/home/player/.local/share/vellisk");
    }
    {
        EnvGuard xdg("XDG_DATA_HOME", nullptr);
        EnvGuard home("HOME", "/home/player");
        EXPECT_EQ(DataFolder::Root(), "/home/player/.local/share/vellisk");
    }
}

}  // namespace
}  // namespace engine
