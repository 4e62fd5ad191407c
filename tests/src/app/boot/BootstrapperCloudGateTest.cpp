// The boot's cloud-save gate with the switch off, against a bridge the test plays: its
// answers are set by hand and every task completes when the test says so. Time is the
// headless clock the frames advance.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/boot/Bootstrapper.h"
#include "app/boot/BootUi.h"
#include "app/boot/CloudSaveGateHooks.h"
#include "engine/core/Application.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/net/Reachability.h"
#include "engine/core/Screen.h"
#include "engine/platform/StoreUpdates.h"
#include "engine/render/WindowHost.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicEffect.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "support/EngineFixture.h"
#include "src/app/boot/BootSearches.h"

namespace {

using H = CloudSaveGateHooks;
using Choice = BootstrapGateChoice;

// What the bridge answers, as the test sets it.
struct FakeBridge {
    bool optedIn = false;
    bool dismissed = false;
    // Finishing the connect task does not set this; a test sets it by hand, since the gate asks
    // for it separately.
    bool ready = false;
    bool bridge = false;
    // A guest without a player account unless a test says otherwise.
    bool signedIn = true;
    bool linked = false;
    int disableCalls = 0;
    // Connect calls hand out the task of this one source. Once it has completed, a further attempt
    // finishes at once unless the test assigns a fresh source first.
    engine::TaskCompletionSource<bool> connect;
    int connects = 0;
    engine::TaskCompletionSource<CloudSaveSignInResult> signIn;
    // Holds the restart argument of each sign-in call, so its size is also the number of calls.
    std::vector<bool> signInRestartArgs;
    // A value here means that a choice between two saves is still open, whatever the sign-in
    // result says.
    std::optional<CloudSaveAccountPreview> pending;
    engine::TaskCompletionSource<bool> resolution;
    std::vector<CloudSaveConflictChoice> resolutions;
    std::string prompt;  // the waiting browser sign-in's address and code
    int cancels = 0;
};

// Puts a fake in the hooks and gives the bridge's calls back afterwards.
class HookSwap {
public:
    // The present hooks are captured in the initializer, before the body overwrites them. The
    // lambdas keep a reference to the fake, so the fake has to outlive this object.
    explicit HookSwap(FakeBridge& f) : saved_(Capture()) {
        H::applyReleasePause = [] { return false; };
        H::isPaused = [] { return false; };
        H::isOptedIn = [&f] { return f.optedIn; };
        H::isPromptDismissed = [&f] { return f.dismissed; };
        // Opting in also withdraws an earlier dismissal; opting out leaves the dismissal as it
        // was.
        H::setOptIn = [&f](bool on) {
            f.optedIn = on;
            if (on) f.dismissed = false;
        };
        H::setPromptDismissed = [&f](bool d) { f.dismissed = d; };
        // Choosing local play both ends the opt-in and counts as an answer to the question, so a
        // later boot need not ask.
        H::disableForLocalPlay = [&f] {
            ++f.disableCalls;
            f.optedIn = false;
            f.dismissed = true;
        };
        H::hasBridge = [&f] { return f.bridge; };
        H::ensureBridge = [&f] { f.bridge = true; };
        H::isCloudSaveReady = [&f] { return f.ready; };
        H::isSignedIn = [&f] { return f.signedIn; };
        H::isPlayerAccountLinked = [&f] { return f.linked; };
        H::pendingConflict = [&f] { return f.pending; };
        H::connectAndLoad = [&f] {
            f.bridge = true;
            ++f.connects;
            return f.connect.GetTask();
        };
        // The opt-in is set as soon as sign-in starts, before its task completes. A test that
        // finds it off after a failure has therefore seen the gate take it back.
        H::signInAuthoritative = [&f](bool restart) {
            f.signInRestartArgs.push_back(restart);
            f.optedIn = true;
            return f.signIn.GetTask();
        };
        H::completeResolution = [&f](CloudSaveConflictChoice c) {
            f.resolutions.push_back(c);
            return f.resolution.GetTask();
        };
        // The compact form returns a marker text, so a gate that asked for the wrong form would
        // fail the status comparison.
        H::signInPrompt = [&f](bool compact) { return compact ? "compact!" : f.prompt; };
        H::cancelSignIn = [&f] { ++f.cancels; };
    }
    ~HookSwap() { Restore(saved_); }

private:
    // Filled by position in Capture, so the members must keep the order of the list there. Two
    // hooks of the same type swapped in one place would still compile and be restored to each
    // other's slot.
    struct All {
        decltype(H::applyReleasePause) a;
        decltype(H::isPaused) b;
        decltype(H::isOptedIn) c;
        decltype(H::isPromptDismissed) d;
        decltype(H::setOptIn) e;
        decltype(H::setPromptDismissed) f;
        decltype(H::disableForLocalPlay) g;
        decltype(H::hasBridge) h;
        decltype(H::ensureBridge) i;
        decltype(H::isCloudSaveReady) j;
        decltype(H::pendingConflict) k;
        decltype(H::connectAndLoad) l;
        decltype(H::signInAuthoritative) m;
        decltype(H::completeResolution) n;
        decltype(H::signInPrompt) o;
        decltype(H::cancelSignIn) p;
        decltype(H::isSignedIn) q;
        decltype(H::isPlayerAccountLinked) r;
    };
    static All Capture() {
        return {H::applyReleasePause, H::isPaused,          H::isOptedIn,       H::isPromptDismissed, H::setOptIn,
                H::setPromptDismissed, H::disableForLocalPlay, H::hasBridge,     H::ensureBridge,      H::isCloudSaveReady,
                H::pendingConflict,    H::connectAndLoad,      H::signInAuthoritative, H::completeResolution,
                H::signInPrompt,       H::cancelSignIn,        H::isSignedIn,          H::isPlayerAccountLinked};
    }
    // Works by name, so a new hook needs a line here as well as in the struct and in Capture;
    // otherwise a test's lambda would stay installed with a reference to a dead fake.
    static void Restore(const All& s) {
        H::applyReleasePause = s.a;
        H::isPaused = s.b;
        H::isOptedIn = s.c;
        H::isPromptDismissed = s.d;
        H::setOptIn = s.e;
        H::setPromptDismissed = s.f;
        H::disableForLocalPlay = s.g;
        H::hasBridge = s.h;
        H::ensureBridge = s.i;
        H::isCloudSaveReady = s.j;
        H::pendingConflict = s.k;
        H::connectAndLoad = s.l;
        H::signInAuthoritative = s.m;
        H::completeResolution = s.n;
        H::signInPrompt = s.o;
        H::cancelSignIn = s.p;
        H::isSignedIn = s.q;
        H::isPlayerAccountLinked = s.r;
    }
    All saved_;
};

// Plays a boot from loading scene 0 to the activation of scene 1. Tests press the gate's real
// buttons, complete the fake's tasks by hand and step frames in between, because the gate reacts
// only as frames run.
class CloudGateTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        boottest::FillBootSearches();
        // The old swap must go before a new one is made, since SetUp also runs in the middle of a
        // test. Otherwise the new swap would capture the fake hooks as the ones to restore, and
        // the old one's destructor would then undo the new installation.
        swap.reset();
        // Assignment keeps the object's address, so references to it stay valid while its state
        // starts afresh.
        fake = FakeBridge();
        swap = std::make_unique<HookSwap>(fake);
        // The flag is read at each query, so a test can go online in the middle of a boot by
        // setting the member.
        engine::Reachability::SetSource([this] { return online; });
        activated = false;
        engine::SceneManager::RegisterScene(0, "Boot", [this](engine::Scene&) {
            auto* canvas = MyGame::BootUi::CreateOverlayCanvas("LoadingCanvas", 30000, true);
            MyGame::BootUi::CreateLoadingBar(&canvas->transform(), "LoadingBar", {0, 60}, {720, 44});
            boot = engine::GameObject::Create("Bootstrapper")->AddComponent<Bootstrapper>();
            // Switched off so that the cloud gate is what the boot waits for in these tests.
            boot->checkForStoreUpdateOnBoot = false;
        });
        engine::SceneManager::RegisterScene(1, "TD", [this](engine::Scene&) {
            // Runs when the game scene is built, which makes the flag the sign that the gate has
            // let the boot go on.
            activated = true;
            engine::GameObject::Create("GameRoot");
        });
    }
    void TearDown() override {
        // Both the hooks and the reachability source refer to this fixture, so they are taken out
        // before it is destroyed.
        swap.reset();
        engine::Reachability::SetSource(nullptr);
        EngineTest::TearDown();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    }

    void Boot() {
        engine::SceneManager::LoadSceneImmediate(0);
        // A few frames let the boot reach the gate and show its first screen.
        Frames(3);
    }
    void Run(double seconds) {
        // The limit is on the headless clock, which moves with the frames: Run(3) is about 60
        // steps of 0.05 s and takes no real waiting.
        double end = engine::Time::realtimeSinceStartupAsDouble() + seconds;
        while (engine::Time::realtimeSinceStartupAsDouble() < end) Frame(0.05f);
    }

    std::string Status() const { return boot->cloudGateStatusLabel->text(); }
    // A boot that built no panel counts as not shown, so tests may ask this in any state.
    bool Shown() const { return boot->cloudGateRoot && boot->cloudGateRoot->activeInHierarchy(); }
    static bool Visible(engine::Button* b) { return b && b->gameObject()->activeInHierarchy(); }
    // The search includes inactive children, so a label can be read even when its object is
    // hidden.
    static std::string Label(engine::Button* b) { return b->gameObject()->GetComponentInChildren<engine::Label>(true)->text(); }
    // Every button on screen, by label.
    std::vector<std::string> Buttons() const {
        std::vector<std::string> out;
        // The order is play, cloud, third, with hidden buttons left out. An expected list of "No",
        // "Yes" therefore says that the play button reads "No" and the cloud button "Yes".
        for (engine::Button* b : {boot->cloudGatePlayButton.get(), boot->cloudGateCloudButton.get(),
                                  boot->cloudGateThirdButton.get()})
            if (Visible(b)) out.push_back(Label(b));
        return out;
    }
    // With VELLISK_SHOT_DIR set, the screen is kept at 720 x 1280 and 1080 x 1920.
    static void Shot(const std::string& name) {
        const char* keep = std::getenv("VELLISK_SHOT_DIR");
        // Without the variable nothing happens, so an ordinary run keeps its screen size and gets
        // no extra frames.
        if (!keep) return;
        for (engine::Vector2 size : {engine::Vector2{720, 1280}, engine::Vector2{1080, 1920}}) {
            engine::Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
            // The layout needs a frame at the new size before the picture is taken.
            Frame();
            std::string err;
            EXPECT_TRUE(engine::SaveScreenshotHeadless(std::string(keep) + "/" + name + "-" +
                                                           std::to_string(static_cast<int>(size.x)) + ".png",
                                                       static_cast<int>(size.x), static_cast<int>(size.y), &err))
                << err;
        }
    }
    bool Press(engine::Button* b) {
        // False means there was no button or it refused the press. The two frames after it let the
        // gate act, so callers can check the next screen straight away.
        bool pressed = b && b->Press();
        Frames(2);
        return pressed;
    }
    // Selection is read from the card's outline, the mark the player sees, rather than from the
    // gate's stored choice.
    static bool Selected(const CloudSaveVisualCard& card) {
        auto* outline = card.Root->GetComponent<engine::Outline>();
        return outline && outline->enabled();
    }

    // Declared before the swap and so destroyed after it, which the hooks' references need.
    FakeBridge fake;
    std::unique_ptr<HookSwap> swap;
    bool online = true;
    bool activated = false;
    engine::Ref<Bootstrapper> boot;
};

// Builds a conflict for the wanted combination of saves. With two saves exactly one side is newer:
// Preview(true, true) makes the device newer, and a true third argument makes the cloud newer.
CloudSaveAccountPreview Preview(bool local, bool remote, bool remoteNewer = false) {
    CloudSaveAccountPreview p;
    p.Status = CloudSaveAccountFlowStatus::NeedsResolution;
    p.LocalHasData = local;
    p.RemoteHasData = remote;
    p.LocalKeyCount = local ? 40 : 0;
    p.RemoteKeyCount = remote ? 38 : 0;
    p.RemoteNewer = remoteNewer;
    // With only one save there is nothing to compare, so the device is not called newer.
    p.LocalNewer = local && remote && !remoteNewer;
    // The details are filled in even for a side without data, so a card reading "Empty" must take
    // that from the data flag or count and not from this text.
    p.LocalDetails = "World 14 - Wave 6";
    p.RemoteDetails = "World 9 - Wave 2";
    p.LocalUpdatedText = "updated 1 min ago";
    p.RemoteUpdatedText = "updated 3 days ago";
    return p;
}

TEST_F(CloudGateTest, AFirstBootAsksAndNoPlaysLocallyThenLaterBootsSkipTheGate) {
    Boot();
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Status(), "Use Cloud Save?");
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"No", "Yes"}));
    // Three seconds pass on the clock, so a gate that let the boot through after a short delay
    // would be noticed.
    Run(3);
    EXPECT_FALSE(activated) << "the game scene waits behind the question";

    ASSERT_TRUE(Press(boot->cloudGatePlayButton.get()));
    EXPECT_EQ(fake.disableCalls, 1);
    EXPECT_TRUE(fake.dismissed);
    EXPECT_FALSE(Shown());
    Run(2);
    EXPECT_TRUE(activated);
    // Declining must not contact the services at all.
    EXPECT_EQ(fake.connects, 0);

    // The next boot: the question was answered, nothing shows.
    SetUp();
    // SetUp has replaced the fake, so the remembered answer is put back by hand, as a real bridge
    // would report it on the next boot.
    fake.dismissed = true;
    Boot();
    EXPECT_FALSE(Shown());
    Run(2);
    EXPECT_TRUE(activated);
    // Skipping the gate is not a new answer: the local-play call is not repeated.
    EXPECT_EQ(fake.disableCalls, 0);
}

TEST_F(CloudGateTest, OptedInAndOfflineOffersRetryUntilOnlineThenConnects) {
    fake.optedIn = true;
    online = false;
    Boot();
    EXPECT_EQ(Status(), "Cloud Save is active. Internet connection is required.");
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"Retry", "Play Local"}));
    // The play button carries "Retry" on this screen. While offline it leads back to the same text
    // without a connect attempt.
    Press(boot->cloudGatePlayButton.get());
    EXPECT_EQ(Status(), "Cloud Save is active. Internet connection is required.") << "still offline";
    EXPECT_EQ(fake.connects, 0);

    online = true;
    Press(boot->cloudGatePlayButton.get());
    EXPECT_EQ(Status(), "Cloud Save active. Checking account...");
    EXPECT_TRUE(Buttons().empty()) << "the busy screen offers nothing to press";
    EXPECT_TRUE(boot->cloudGateBusySpinner->activeInHierarchy());
    Shot("gate-busy");
    EXPECT_EQ(fake.connects, 1);
    // Ready is set before the task completes, because a finished connect lets the boot on only
    // when the bridge also reports ready.
    fake.ready = true;
    fake.connect.TrySetResult(true);
    Frames(3);
    EXPECT_FALSE(Shown());
    Run(2);
    EXPECT_TRUE(activated);
}

TEST_F(CloudGateTest, ASlowConnectAsksForTheAccountWhileTheBridgeGoesOn) {
    fake.optedIn = true;
    Boot();
    // The two waits enclose the limit: the gate is still checking after 19.5 s and has given up
    // one second later.
    Run(19.5);
    EXPECT_EQ(Status(), "Cloud Save active. Checking account...");
    Run(1.0);
    // This text is for a player who is signed in but has no linked account, the fake's default;
    // the next test covers the other cases.
    EXPECT_EQ(Status(), "Cloud Save needs your Lumeon account.");
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"Play Local", "Sign In"}));
    EXPECT_FALSE(fake.connect.GetTask().IsCompleted()) << "left to run on";
    EXPECT_FALSE(activated);

    // A connect that finished without a ready bridge counts as not connected too.
    Press(boot->cloudGatePlayButton.get());
    // Unlike "Play Now" in the next test, "Play Local" does end the opt-in.
    EXPECT_EQ(fake.disableCalls, 1);
    EXPECT_FALSE(Shown());
}

// A linked player whose connect fails, or a player the services never signed in, meets the
// services' trouble, not the account screen: "Play Now" keeps Cloud Save on.
TEST_F(CloudGateTest, ServicesThatDoNotAnswerNeverCostTheOptIn) {
    struct Case {
        const char* name;
        bool signedIn, linked;
    } cases[] = {{"a linked player", true, true}, {"no session at all", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replacing the fake is enough between cases, since the installed hooks refer to this same
        // object.
        fake = FakeBridge{};
        fake.optedIn = true;
        fake.signedIn = c.signedIn;
        fake.linked = c.linked;
        Boot();
        fake.connect.TrySetResult(false);
        Frames(3);
        EXPECT_EQ(Status(), "Cloud Save cannot reach the game services right now.\nThis device save is kept and syncs once they answer.");
        EXPECT_EQ(Buttons(), (std::vector<std::string>{"Retry", "Play Now"}));
        // The first source has already completed. Without a new one the retry would fail at once,
        // and the test could not decide when the second attempt ends.
        fake.connect = {};
        Press(boot->cloudGatePlayButton.get());  // Retry
        EXPECT_EQ(fake.connects, 2);
        fake.connect.TrySetResult(false);
        Frames(3);
        // The boot goes on without a connection, but the opt-in survives and local play is not
        // recorded as the player's choice.
        Press(boot->cloudGateCloudButton.get());  // Play Now
        EXPECT_FALSE(Shown());
        EXPECT_TRUE(fake.optedIn);
        EXPECT_EQ(fake.disableCalls, 0);
    }
}

TEST_F(CloudGateTest, AFailedSignInOfAPlayerNotOptedInAnswersTheQuestion) {
    Boot();
    Press(boot->cloudGateCloudButton.get());
    EXPECT_EQ(Status(), "Opening Lumeon account sign in...");
    EXPECT_EQ(fake.signInRestartArgs, (std::vector<bool>{false})) << "the boot goes on without a restart";
    // Success stays at its default, so this result counts as a failure that brings its own message
    // for the status line.
    CloudSaveSignInResult failed;
    failed.Message = "Lumeon account sign-in failed. Please retry.";
    fake.signIn.TrySetResult(failed);
    Frames(3);
    EXPECT_EQ(Status(), "Lumeon account sign-in failed. Please retry.");
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"No", "Yes"})) << "the prompt stays";
    // The fake switched this on when sign-in started, so the gate has had to withdraw it.
    EXPECT_FALSE(fake.optedIn);
    EXPECT_TRUE(fake.dismissed) << "quitting here skips the gate next time";
}

// No 90 s spin: while the page waits the gate shows where to go and the code, with a way out.
TEST_F(CloudGateTest, AWaitingSignInShowsItsAddressAndCodeWithCancel) {
    Boot();
    Press(boot->cloudGateCloudButton.get());
    EXPECT_EQ(Status(), "Opening Lumeon account sign in...");
    EXPECT_TRUE(Buttons().empty());
    // Set while the sign-in task is still open: the gate has to keep asking for the prompt, as
    // nothing notifies it of the change.
    fake.prompt = "Open this address in a browser\nand enter the code K7QM2X:\nhttp://127.0.0.1:28765/accounts/sign-in\n?request=5f1c0a9e3b7d2c4e6a8b0d1f2e3c4b5a";
    Frames(2);
    EXPECT_EQ(Status(), fake.prompt);
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"Cancel"}));
    EXPECT_FALSE(boot->cloudGateStatusLabel->readsMarkup()) << "the address is shown as typed";
    Shot("gate-sign-in-code");
    Press(boot->cloudGatePlayButton.get());
    // Cancel only calls the hook. The sign-in task is still open, and the gate leaves this screen
    // when the test completes it below.
    EXPECT_EQ(fake.cancels, 1);
    fake.prompt.clear();
    CloudSaveSignInResult cancelled;
    cancelled.Message = "Lumeon account sign-in cancelled.\nTry signing in again?";
    fake.signIn.TrySetResult(cancelled);
    Frames(3);
    EXPECT_EQ(Status(), cancelled.Message);
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"No", "Yes"})) << "the question's answers";
    // Giving up the sign-in returns to the question; it does not start the game by itself.
    EXPECT_FALSE(activated);
}

TEST_F(CloudGateTest, AFaultedSignInShowsTheGatesOwnText) {
    fake.optedIn = true;
    Boot();
    // The player is signed in but not linked, so a failed connect leads to the account screen,
    // where the cloud button reads "Sign In".
    fake.connect.TrySetResult(false);
    Frames(3);
    ASSERT_EQ(Status(), "Cloud Save needs your Lumeon account.");
    Press(boot->cloudGateCloudButton.get());
    // The task ends in an error instead of a result, so there is no message to show and the gate
    // needs a text of its own.
    fake.signIn.TrySetError("socket closed");
    Frames(2);
    // Opted in: the account screen with the text, then the gate connects again.
    EXPECT_TRUE(fake.optedIn);
    // One connect from the boot and one after the failed sign-in. The source had already completed
    // with false, so the second ends at once too.
    EXPECT_EQ(fake.connects, 2);
    EXPECT_FALSE(activated);
}

TEST_F(CloudGateTest, ARestartResultLeavesOnlyExitGame) {
    Boot();
    Press(boot->cloudGateCloudButton.get());
    CloudSaveSignInResult ok;
    ok.Success = true;
    // The restart flag outweighs success: the sign-in worked, and still the game scene must not
    // load in this session.
    ok.RestartRequired = true;
    ok.Message = "Cloud Save enabled.\nPlease restart the game.";
    fake.signIn.TrySetResult(ok);
    Frames(3);
    EXPECT_EQ(Status(), "Cloud Save enabled.\nPlease restart the game.");
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"Exit Game"}));
    // The only button left sits in the middle, at x 0.
    EXPECT_EQ(boot->cloudGatePlayButton->GetComponent<engine::RectTransform>()->anchoredPosition,
              (engine::Vector2{0, 36}));
    // Longer than the 20 s or so after which a slow connect is given up, so no such limit may
    // apply to this screen.
    Run(30);
    EXPECT_FALSE(activated) << "the restart screen never ends by itself";
    EXPECT_FALSE(engine::Application::QuitRequested());
    Press(boot->cloudGatePlayButton.get());
    EXPECT_TRUE(engine::Application::QuitRequested());
}

TEST_F(CloudGateTest, ASignInWithTheDeviceAheadShowsTheSaveChoiceBeforeTheGameLoads) {
    Boot();
    Press(boot->cloudGateCloudButton.get());
    // The open choice appears before the sign-in task completes, because the gate looks for it
    // when the result arrives.
    fake.pending = Preview(true, true);
    // The bridge restores nothing and answers with the choice still open.
    CloudSaveSignInResult open;
    // Success stays false here. The gate must look for an open choice before it treats the result
    // as a failure, or it would withdraw the opt-in and drop the choice.
    open.Message = "Signed in. Choose which save should win.";
    fake.signIn.TrySetResult(open);
    Frames(3);
    ASSERT_TRUE(boot->cloudGateCardsRoot->activeInHierarchy());
    EXPECT_TRUE(fake.optedIn) << "an open choice is no failed sign-in";
    EXPECT_FALSE(fake.dismissed);
    EXPECT_EQ(boot->cloudGateDeviceCard.Details->text(), "World 14 - Wave 6");
    EXPECT_EQ(boot->cloudGateCloudCard.Badge->text(), "Save");
    EXPECT_EQ(boot->cloudGateDeviceCard.Badge->text(), "Recent");
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"Select Device", "Cancel"})) << "the device is newer";
    // The newer save is selected beforehand, so the main button already names it.
    EXPECT_TRUE(Selected(boot->cloudGateDeviceCard));
    Run(3);
    EXPECT_FALSE(activated);
    Shot("gate-conflict");
    // The card screens start the status at 26 and auto-size it in 26..36, as the text screens do.
    const engine::Label& status = *boot->cloudGateStatusLabel;
    EXPECT_EQ(static_cast<float>(status.fontSize), 26.0f);
    EXPECT_TRUE(status.autoSize);
    EXPECT_EQ(static_cast<float>(status.fontSizeMin), 26.0f);
    EXPECT_EQ(static_cast<float>(status.fontSizeMax), 36.0f);

    // Keeping the device overwrites the cloud: confirm first, arrow pointing right.
    Press(boot->cloudGatePlayButton.get());
    EXPECT_EQ(Status(), "This will overwrite the cloud save.\nContinue?");
    // The buttons change roles: play becomes "Back" and cloud becomes "Overwrite". Pressing the
    // same button twice therefore returns to the choice and overwrites nothing.
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"Back", "Overwrite"}));
    EXPECT_TRUE(boot->cloudGateCloudCard.OverwriteOverlay->activeSelf());
    EXPECT_FALSE(boot->cloudGateDeviceCard.OverwriteOverlay->activeSelf());
    EXPECT_TRUE(boot->cloudGateOverwriteArrow->activeSelf());
    // The arrow is turned by mirroring: an x scale of 1 points right to the cloud card, and -1
    // points left to the device card.
    EXPECT_FLOAT_EQ(boot->cloudGateOverwriteArrow->transform().localScale().x, 1.0f);
    // The cards are locked during the confirmation, so the choice cannot change beneath the
    // question.
    EXPECT_FALSE(boot->cloudGateDeviceCard.Root->GetComponent<engine::Button>()->interactable);

    Press(boot->cloudGatePlayButton.get());  // Back
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"Select Device", "Cancel"}));
    EXPECT_FALSE(boot->cloudGateOverwriteArrow->activeSelf());
    // Select the cloud instead: the arrow turns to point at the device.
    ASSERT_TRUE(boot->cloudGateCloudCard.Root->GetComponent<engine::Button>()->Press());
    // Pressing a card only changes the selection and the button's label; nothing is sent to the
    // bridge yet.
    EXPECT_EQ(Label(boot->cloudGatePlayButton.get()), "Select Cloud");
    EXPECT_TRUE(Selected(boot->cloudGateCloudCard));
    EXPECT_FALSE(Selected(boot->cloudGateDeviceCard));
    Press(boot->cloudGatePlayButton.get());
    EXPECT_EQ(Status(), "This will overwrite this device save.\nContinue?");
    EXPECT_FLOAT_EQ(boot->cloudGateOverwriteArrow->transform().localScale().x, -1.0f);
    EXPECT_TRUE(boot->cloudGateDeviceCard.OverwriteOverlay->activeSelf());
    Shot("gate-confirm");
    Press(boot->cloudGateCloudButton.get());  // Overwrite
    EXPECT_EQ(Status(), "Loading cloud save...");
    // Exactly one entry: the confirmation abandoned earlier with "Back" sent nothing.
    EXPECT_EQ(fake.resolutions, (std::vector<CloudSaveConflictChoice>{CloudSaveConflictChoice::UseCloud}));
    // As with connecting, the bridge has to be ready when the resolution completes for the boot to
    // go on.
    fake.ready = true;
    fake.resolution.TrySetResult(true);
    Frames(3);
    EXPECT_FALSE(Shown());
    Run(2);
    EXPECT_TRUE(activated);
}

TEST_F(CloudGateTest, WithAnEmptyCloudTheCloudCardCannotBeChosenAndTheDeviceNeedsNoConfirm) {
    Boot();
    Press(boot->cloudGateCloudButton.get());
    fake.pending = Preview(true, false);
    CloudSaveSignInResult ok;
    // Here sign-in does report success, and the open choice still has to be answered first.
    ok.Success = true;
    fake.signIn.TrySetResult(ok);
    Frames(3);
    EXPECT_EQ(Status(), "Cloud is empty. Upload this device save?");
    EXPECT_EQ(boot->cloudGateCloudCard.Details->text(), "Empty");
    auto* cloudCard = boot->cloudGateCloudCard.Root->GetComponent<engine::Button>();
    // The card refuses the press, and the direct call after it is ignored as well, so a cloud
    // without data cannot be chosen by either way and wipe the device save.
    EXPECT_FALSE(cloudCard->Press());
    boot->SelectCloudGateSaveChoice(Choice::UseCloud);
    EXPECT_EQ(Label(boot->cloudGatePlayButton.get()), "Select Device");
    EXPECT_FALSE(Selected(boot->cloudGateCloudCard));

    Press(boot->cloudGatePlayButton.get());
    EXPECT_EQ(Status(), "Uploading this device save...") << "nothing is lost: no confirm step";
    // The upload starts on the first press, since there is no cloud save to overwrite.
    EXPECT_EQ(fake.resolutions, (std::vector<CloudSaveConflictChoice>{CloudSaveConflictChoice::UseLocal}));
    // A resolution that fails asks again and keeps the device save.
    fake.resolution.TrySetResult(false);
    Frames(3);
    EXPECT_EQ(Status(), "Cloud Save setup failed. Use Cloud Save?");
    // A failed resolution returns to the opening question instead of loading the game.
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"No", "Yes"}));
}

TEST_F(CloudGateTest, DefaultSaveChoiceFollowsDataAndAge) {
    struct Case {
        std::optional<CloudSaveAccountPreview> p;
        Choice expected;
    };
    // The cases fix the rule: without a preview the device wins, a save on one side only wins, and
    // of two saves the newer wins. With no data on either side the choice is the device.
    const Case cases[] = {
        {std::nullopt, Choice::UseLocal},
        {Preview(false, true), Choice::UseCloud},
        {Preview(true, true, true), Choice::UseCloud},
        {Preview(true, true, false), Choice::UseLocal},
        {Preview(true, false), Choice::UseLocal},
        {Preview(false, false), Choice::UseLocal},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Bootstrapper::GetDefaultCloudGateSaveChoice(c.p ? &*c.p : nullptr), c.expected);
}

TEST_F(CloudGateTest, APanelPlacedInTheSceneIsLaidOutAndBoundWithoutBeingRebuilt) {
    // An answered question keeps the gate from showing, yet its panel exists after the boot and
    // can be examined.
    fake.dismissed = true;
    Boot();
    ASSERT_NE(boot->cloudGateRoot.get(), nullptr);
    auto* panel = boot->cloudGateRoot->GetComponent<engine::RectTransform>();
    EXPECT_EQ(panel->anchoredPosition, (engine::Vector2{0, -300}));
    EXPECT_EQ(panel->sizeDelta, (engine::Vector2{940, 500}));
    // The size is spoiled on purpose, so the check below passes only if the second call lays the
    // panel out again.
    panel->sizeDelta = {10, 10};
    engine::GameObject* before = boot->cloudGateRoot.get();
    boot->EnsureCloudGateUi();
    // The same object must be kept: a rebuilt panel would leave references to the first one
    // pointing at the wrong object.
    EXPECT_EQ(boot->cloudGateRoot.get(), before);
    EXPECT_EQ(panel->sizeDelta, (engine::Vector2{940, 500}));
    // The spinner is reached through the boot's own field, which shows that the call also bound
    // the panel's parts.
    EXPECT_EQ(boot->cloudGateBusySpinnerRect->sizeDelta, (engine::Vector2{60, 60}));
    EXPECT_EQ(boot->cloudGateBusySpinnerRect->anchoredPosition, (engine::Vector2{0, -104}));
}

}  // namespace
