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

#include "server/ServerLog.h"
#include "../engine/data/TempDir.h"

#ifndef VELLISK_BINARY_DIR
#define VELLISK_BINARY_DIR "."
#endif

namespace {

// A loopback socket bound to a port the OS picked; listening when asked, never answering.
class Socket {
public:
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
    void TearDown() override { services::ServerLog::SetSink(nullptr); }
    engine::testing::TempDir dir_;
};

TEST_F(LocalServicesTest, StartsWhenNoneAnswersAndStopsWithItsOwner) {
    Socket probe(false);
    const int port = probe.Port();
    probe.Close();  // free again
    EXPECT_FALSE(services::LocalServices::Answers(port));
    {
        services::LocalServices local;
        ASSERT_TRUE(local.StartIfNoneAnswers(port, dir_.Path() + "/services")) << local.LastError();
        EXPECT_TRUE(local.Running());
        EXPECT_EQ(local.Port(), port);
        EXPECT_EQ(local.BaseUrl(), "http://127.0.0.1:" + std::to_string(port) + "/");
        EXPECT_TRUE(services::LocalServices::Answers(port));

        services::LocalServices second;
        EXPECT_FALSE(second.StartIfNoneAnswers(port, dir_.Path() + "/other")) << "one answers already";
        EXPECT_FALSE(second.Running());
    }
    EXPECT_FALSE(services::LocalServices::Answers(port)) << "stopped at exit";
}

TEST_F(LocalServicesTest, APortTakenBySomethingElseGivesAnyFreePort) {
    Socket squatter(true);  // listens, never answers
    EXPECT_FALSE(services::LocalServices::Answers(squatter.Port(), 200));
    services::LocalServices local;
    ASSERT_TRUE(local.StartIfNoneAnswers(squatter.Port(), dir_.Path() + "/services")) << local.LastError();
    EXPECT_NE(local.Port(), squatter.Port());
    EXPECT_TRUE(services::LocalServices::Answers(local.Port()));
}

TEST(GameProgram, PrintsItsVersion) {
    FILE* out = popen(VELLISK_BINARY_DIR "/vellisk --version 2>&1", "r");
    ASSERT_NE(out, nullptr);
    char line[128] = {};
    ASSERT_NE(fgets(line, sizeof line, out), nullptr);
    const int status = pclose(out);
    EXPECT_EQ(std::string(line).rfind("vellisk ", 0), 0u) << line;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
