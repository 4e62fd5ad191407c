#pragma once
// One game per data folder. The first program holds an exclusive lock on
// "vellisk.lock" in the folder for as long as it runs; a second one on the same
// folder is refused instead of silently overwriting the first one's saves.
//
//   std::string why;
//   auto lock = DataFolderLock::Acquire(folder, &why);
//   if (!lock) { ...tell the player `why`, exit... }
//
// The lock is the kernel's (flock), so it goes with the process: released at
// exit, and after a crash or a kill too; the file itself may stay behind.
#include <memory>
#include <string>

namespace engine {

class DataFolderLock {
public:
    static constexpr const char* kFileName = "vellisk.lock";
    // nullptr (and why) when another process holds the folder or the file cannot be opened.
    static std::unique_ptr<DataFolderLock> Acquire(const std::string& folder, std::string* why = nullptr);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    explicit DataFolderLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace engine
