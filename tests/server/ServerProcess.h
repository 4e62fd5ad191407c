#pragma once
// The shipped server program run as a child: started with --port 0 (and any
// extra options), its printed address read back, killed when the test ends.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace services::testing {

#ifndef VELLISK_BINARY_DIR
#define VELLISK_BINARY_DIR "."
#endif

// Where the child's stderr goes.
enum class Stderr {
    File,         // beside the data folder, read back with Log()
    StalledPipe,  // a pipe nobody reads until the test does (StderrPipe())
};

// Runs the program with --port 0 and reads the address it prints.
class ServerProcess {
public:
    explicit ServerProcess(const std::string& dataDir, std::vector<std::string> extra = {},
                           Stderr stderrTo = Stderr::File) {
        int out[2];
        if (pipe(out) != 0) return;
        int err[2] = {-1, -1};
        if (stderrTo == Stderr::StalledPipe && pipe2(err, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // The server's log goes beside its data folder, not into the test's output.
        logPath_ = dataDir + ".log";
        if (stderrTo == Stderr::StalledPipe)
            posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        else
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0644);
        std::string program = VELLISK_BINARY_DIR "/vellisk-services";
        std::string dataArg = dataDir;
        std::vector<std::string> args = {program, "--port", "0", "--data-dir", dataArg};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (err[1] >= 0) close(err[1]);
        stderrPipe_ = err[0];
        if (pid_ > 0) {
            FILE* f = fdopen(out[0], "r");
            char line[256] = {};
            if (f && fgets(line, sizeof line, f)) firstLine_ = line;
            if (f) fclose(f);
        } else {
            close(out[0]);
        }
    }
    ~ServerProcess() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (stderrPipe_ >= 0) close(stderrPipe_);
    }
    // The read end of a stalled stderr, or -1.
    int StderrPipe() const { return stderrPipe_; }
    int Port() const {
        auto colon = firstLine_.rfind(':');
        return colon == std::string::npos ? 0 : std::atoi(firstLine_.c_str() + colon + 1);
    }
    // Resident memory of the child in KiB (0 when unknown).
    long RssKiB() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string key;
        while (status >> key) {
            if (key == "VmRSS:") {
                long kib = 0;
                status >> kib;
                return kib;
            }
        }
        return 0;
    }
    std::string Log() const {
        std::ifstream in(logPath_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    const std::string& FirstLine() const { return firstLine_; }
    pid_t Pid() const { return pid_; }
    // Waits up to the time for the exit; the wait status, or -1.
    int WaitExit(double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                reaped_ = true;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    std::string firstLine_;
    std::string logPath_;
    int stderrPipe_ = -1;
};

}  // namespace services::testing
