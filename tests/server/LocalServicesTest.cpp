// The game program serving its own local services when it is started alone.
#include "server/LocalServices.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <sys/stat.h>

#include <fstream>

#include "server/ServerLog.h"
#include "server/ServicesServer.h"
#include "../engine/data/TempDir.h"

#ifndef VELLISK_BINARY_DIR
// Has to be a string literal, since the version test joins it to the program's path and arguments
// at compile time.
#define VELLISK_BINARY_DIR "."
#endif

namespace {

// A loopback socket bound to a port the OS picked; listening when asked, never answering.
class Socket {
public:
    // Port 0 in the zeroed address makes bind pick a free port, and getsockname reads back which
    // one. Without listen, a connection to the port is refused. With it, the kernel completes
    // connections itself, so a client gets through and then waits for a reply that never comes.
    explicit Socket(bool listening) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
        if (listening) listen(fd_, 4);
    }
    ~Socket() { Close(); }
    // Resetting fd_ lets the destructor run after an explicit Close without closing a descriptor
    // number that may since belong to something else.
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

class LocalServicesTest : public ::testing::Test {
protected:
    // The sink belongs to ServerLog rather than to the fixture, so it is reset after each test to
    // keep it from reaching the next one.
    void TearDown() override { services::ServerLog::SetSink(nullptr); }
    engine::testing::TempDir dir_;
};

TEST_F(LocalServicesTest, StartsWhenNoneAnswersAndStopsWithItsOwner) {
    Socket probe(false);
    const int port = probe.Port();
    probe.Close();  // free again
    EXPECT_FALSE(services::LocalServices::Answers(port));
    {
        // The inner scope is what stops the server: the last check relies on this object's
        // destructor having run. The second instance is destroyed first, while this one still
        // serves.
        services::LocalServices local;
        ASSERT_TRUE(local.StartIfNoneAnswers(port, dir_.Path() + "/services")) << local.LastError();
        EXPECT_TRUE(local.Running());
        EXPECT_EQ(local.Port(), port);
        EXPECT_EQ(local.BaseUrl(), "http://127.0.0.1:" + std::to_string(port) + "/");
        EXPECT_TRUE(services::LocalServices::Answers(port));

        services::LocalServices second;
        // False also means nothing was started because a server already answers. The separate
        // directory keeps the two instances from sharing data.
        EXPECT_FALSE(second.StartIfNoneAnswers(port, dir_.Path() + "/other")) << "one answers already";
        EXPECT_FALSE(second.Running());
    }
    EXPECT_FALSE(services::LocalServices::Answers(port)) << "stopped at exit";
}

TEST_F(LocalServicesTest, APortTakenBySomethingElseGivesAnyFreePort) {
    Socket squatter(true);  // listens, never answers
    // Connecting succeeds here thanks to the listen backlog, so the answer has to depend on a
    // reply and not on an open port.
    EXPECT_FALSE(services::LocalServices::Answers(squatter.Port(), 200));
    services::LocalServices local;
    ASSERT_TRUE(local.StartIfNoneAnswers(squatter.Port(), dir_.Path() + "/services")) << local.LastError();
    // Success doesn't promise the requested port, so callers must read Port() afterwards.
    EXPECT_NE(local.Port(), squatter.Port());
    EXPECT_TRUE(services::LocalServices::Answers(local.Port()));
}

TEST_F(LocalServicesTest, TheProofKeyIsMadeOnceAndReadableByItsOwnerOnly) {
    std::string error;
    const std::string key = services::LocalServices::ProofKey(dir_.Path(), error);
    ASSERT_EQ(key.size(), 64u) << error;
    // A second call on the same folder returns the stored key; a new one each time would break
    // proofs made with the first.
    EXPECT_EQ(services::LocalServices::ProofKey(dir_.Path(), error), key);
    struct stat st {};
    ASSERT_EQ(stat((dir_.Path() + "/" + services::LocalServices::kProofKeyFile).c_str(), &st), 0);
    // The mask drops the file type bits, leaving read and write for the owner and nothing for
    // group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The temporary stream truncates the file and is destroyed at the end of this statement, so
    // its nine characters are written before ProofKey reads them.
    std::ofstream(dir_.Path() + "/" + services::LocalServices::kProofKeyFile) << "not a key";
    const std::string fresh = services::LocalServices::ProofKey(dir_.Path(), error);
    EXPECT_EQ(fresh.size(), 64u);
    EXPECT_NE(fresh, key);
}

// A server on the default address is the game's only when it proves the key of the game's folder.
TEST_F(LocalServicesTest, OnlyAServerThatProvesTheKeyIsUsedElseTheGameServesItsOwnElsewhere) {
    std::string error;
    const std::string mine = services::LocalServices::ProofKey(dir_.Path() + "/game", error);
    ASSERT_FALSE(mine.empty()) << error;
    using Outcome = services::LocalServices::Outcome;
    // The expected outcome also drives the later checks: Proven means the running server is used
    // and none is started, StartedElsewhere means a second one runs on another port.
    struct Case {
        const char* name;
        std::string serverKey;
        Outcome outcome;
    };
    const Case cases[] = {
        {"another server with no key", "", Outcome::StartedElsewhere},
        {"another server with its own key", std::string(64, 'e'), Outcome::StartedElsewhere},
        {"the game's own server", mine, Outcome::Proven},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services::ServicesConfig config;
        // The OS picks the port, so the real one is known only from Port() after Start.
        config.port = 0;
        config.dataDir = dir_.Path() + "/other";
        config.proofKey = c.serverKey;
        services::ServicesServer there(config);
        ASSERT_TRUE(there.Start()) << there.LastError();
        EXPECT_EQ(services::LocalServices::Proves(there.Port(), mine), c.outcome == Outcome::Proven);
        services::LocalServices local;
        EXPECT_EQ(local.StartUnlessProven(there.Port(), dir_.Path() + "/game/services", mine), c.outcome);
        EXPECT_EQ(local.Running(), c.outcome != Outcome::Proven);
        if (local.Running()) {
            EXPECT_NE(local.Port(), there.Port());
            EXPECT_TRUE(services::LocalServices::Proves(local.Port(), mine)) << "the one it started proves itself";
        }
    }
    // With nobody on the port, the game's server takes the very port asked for, which is what sets
    // Started apart from StartedElsewhere.
    Socket probe(false);
    const int port = probe.Port();
    probe.Close();
    services::LocalServices local;
    EXPECT_EQ(local.StartUnlessProven(port, dir_.Path() + "/game/services", mine), Outcome::Started);
    EXPECT_EQ(local.Port(), port);
}

TEST(GameProgram, PrintsItsVersion) {
    // Standard error is merged in so that a shell message, such as one for a missing program,
    // shows up in the line printed on failure.
    FILE* out = popen(VELLISK_BINARY_DIR "/vellisk --version 2>&1", "r");
    ASSERT_NE(out, nullptr);
    char line[128] = {};
    ASSERT_NE(fgets(line, sizeof line, out), nullptr);
    const int status = pclose(out);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(std::string(line).rfind("vellisk ", 0), 0u) << line;
    // pclose returns a wait status, so the exit code means something only once WIFEXITED holds.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
