#include "engine/render/WindowHost.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "engine/core/Camera.h"
#include "engine/render/ImageFile.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/core/Screen.h"
#include "support/EngineFixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class WindowHostTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir = fs::temp_directory_path() / ("vellisk-window-" + std::to_string(::getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        if (!HasFailure()) fs::remove_all(dir, ec);  // kept for a look when something failed
        EngineTest::TearDown();
    }

    SpriteRenderer* Square(Color c, float size, int order, Vector3 at = {}) {
        auto* r = GameObject::Create("square")->AddComponent<SpriteRenderer>();
        r->SetSprite("square");
        r->color = c;
        r->sortingOrder = order;
        r->transform().SetPosition(at);
        r->transform().SetLocalScale({size, size, 1});
        return r;
    }

    fs::path dir;
};

// Standard deviation of the brightness and the number of distinct colours.
struct ImageStats {
    double spread = 0;
    size_t colours = 0;
};

ImageStats Stats(const Texture& t) {
    double sum = 0, sq = 0;
    std::set<uint32_t> colours;
    int n = t.width() * t.height();
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) {
            Color c = t.GetPixel(x, y);
            double l = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
            sum += l;
            sq += l * l;
            if (colours.size() < 1000) colours.insert(c.R8() << 16 | c.G8() << 8 | c.B8());
        }
    double mean = sum / n;
    return {std::sqrt(std::max(0.0, sq / n - mean * mean)) * 255, colours.size()};
}

void ExpectPixel(const Texture& t, int x, int y, Color c) {
    Color p = t.GetPixel(x, y);
    EXPECT_NEAR(p.r, c.r, 0.02f) << x << "," << y;
    EXPECT_NEAR(p.g, c.g, 0.02f) << x << "," << y;
    EXPECT_NEAR(p.b, c.b, 0.02f) << x << "," << y;
}

TEST_F(WindowHostTest, HeadlessScreenshotDrawsTheWorldThroughTheCameraInSortingOrder) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    auto* camera = cam->AddComponent<Camera>();
    camera->orthographicSize = 5;  // 10 units tall on 100 pixels
    camera->backgroundColor = Color(0, 0, 0, 1);
    cam->transform().SetPosition({10, 0, -10});
    // The square sprite is 1 unit; scale gives world size.
    Square(Color::Blue(), 6, 0, {10, 0, 0});
    Square(Color::Red(), 2, 5, {10, 0, 0});
    Square(Color::Green(), 8, -1, {10, 0, 0});  // under the blue one, shows as a rim
    Square(Color::White(), 1, 0, {13.5f, 3.5f, 0});
    Screen::SetSize(100, 100);
    Frame();

    std::string path = (dir / "world.png").string(), err;
    ASSERT_TRUE(SaveScreenshotHeadless(path, 100, 100, &err)) << err;
    auto shot = LoadPngTexture(path, &err);
    ASSERT_TRUE(shot) << err;
    ASSERT_EQ(shot->width(), 100);
    ExpectPixel(*shot, 50, 50, Color::Red());
    ExpectPixel(*shot, 50, 30, Color::Blue());
    ExpectPixel(*shot, 50, 12, Color::Green());
    ExpectPixel(*shot, 2, 2, Color::Black());
    ExpectPixel(*shot, 85, 85, Color::White());  // world y up is image y up
    EXPECT_FALSE(SaveScreenshotHeadless((dir / "missing" / "x.png").string(), 10, 10, &err));
    EXPECT_FALSE(err.empty());
}

// A loopback port this test holds bound but never listens on: whatever runs on the
// machine, a request to it is refused at once, so the program reaches no real host (and,
// given a services URL, starts no services of its own on the default port).
class RefusingPort {
public:
    RefusingPort() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return;
        port_ = ntohs(a.sin_port);
    }
    ~RefusingPort() {
        if (fd_ >= 0) close(fd_);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int port() const { return port_; }
    std::string Url(const std::string& path = "") const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + path; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Runs the game program (through a launcher such as xvfb-run) and returns its
// exit code. System libraries behind SDL leak at exit, so leak checks are off. The
// program reads no developer settings file and talks only to a port that refuses it.
int RunProgram(const std::string& env, const std::string& launcher, const std::string& args,
               const fs::path& dataDir) {
    RefusingPort nowhere;
    if (nowhere.port() == 0) return -1;
    std::string bin = std::string(VELLISK_BINARY_DIR) + "/vellisk";
    std::string cmd = "env " + env + " XDG_CONFIG_HOME='" + dataDir.string() +
                      "' ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy " + launcher + " " + bin + " --data-dir '" +
                      dataDir.string() + "' --services-url " + nowhere.Url() + " --time-url " + nowhere.Url() +
                      " --probe-url " + nowhere.Url("generate_204") + " " + args + " > '" +
                      (dataDir / "out.txt").string() + "' 2>&1";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

void ExpectScreenshot(const fs::path& png, int w, int h) {
    ASSERT_TRUE(fs::exists(png));
    std::string err;
    auto shot = LoadPngTexture(png.string(), &err);
    ASSERT_TRUE(shot) << err;
    EXPECT_EQ(shot->width(), w);
    EXPECT_EQ(shot->height(), h);
    ImageStats s = Stats(*shot);
    EXPECT_GT(s.spread, 3.0) << "the settled frame is one flat colour: nothing on screen but the background";
    EXPECT_GE(s.colours, 8u);
}

TEST_F(WindowHostTest, ProgramSavesAScreenshotOfItsWindowUnderXvfb) {
    if (!fs::exists(std::string(VELLISK_BINARY_DIR) + "/vellisk")) GTEST_SKIP() << "the game program is not built";
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    fs::path png = dir / "window.png";
    int rc = RunProgram("SDL_VIDEODRIVER=x11", "xvfb-run -a -s '-screen 0 1024x1400x24'",
                        "--width 360 --height 640 --screenshot '" + png.string() + "'", dir);
    ASSERT_EQ(rc, 0) << "see " << (dir / "out.txt");
    ExpectScreenshot(png, 360, 640);
}

TEST_F(WindowHostTest, ProgramSavesAScreenshotWithNoDisplayOnTheDummyDriver) {
    if (!fs::exists(std::string(VELLISK_BINARY_DIR) + "/vellisk")) GTEST_SKIP() << "the game program is not built";
    fs::path png = dir / "dummy.png";
    int rc = RunProgram("-u DISPLAY SDL_VIDEODRIVER=dummy", "", "--screenshot '" + png.string() + "'", dir);
    ASSERT_EQ(rc, 0) << "see " << (dir / "out.txt");
    ExpectScreenshot(png, 720, 1280);
}

}  // namespace
