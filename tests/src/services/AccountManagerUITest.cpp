// The options' account section against a bridge the test plays (its answers set by hand,
// every task completed when the test says so), on the headless clock.
#include "services/AccountManagerUI.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/boot/CloudSaveGateHooks.h"
#include "app/boot/SceneReloadTransition.h"
#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/net/Reachability.h"
#include "engine/render/WindowHost.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicEffect.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "support/EngineFixture.h"

namespace {

using H = CloudSaveGateHooks;
using Choice = CloudSaveConflictChoice;

// Plain values stand for the bridge's answers, and the hooks read them at the moment of each call.
// A test changes a field and then raises stateChanged, or lets frames pass, to make the panel look
// again.
struct FakeBridge {
    bool paused = false;
    bool bridge = true;
    bool optedIn = false;
    bool dismissed = false;
    bool ready = false;
    bool signedIn = true;
    bool linked = false;
    bool linking = false;
    std::string playerId = "5f1c0a9e3b7d2c4e6a8b0d1f";
    std::string prompt;  // the waiting browser sign-in's address and code
    int cancels = 0;
    std::optional<CloudSaveAccountPreview> pending;
    engine::Event<> stateChanged;
    // One completion source serves the whole test: each sign-in call returns a task of this same
    // source, which stays open until the test calls TrySetResult. That is how a test holds the
    // panel in its busy state for as long as it needs.
    engine::TaskCompletionSource<CloudSaveSignInResult> signIn;
    std::vector<bool> signInArgs;
    engine::TaskCompletionSource<bool> resolution;
    std::vector<Choice> resolutions;
    engine::TaskCompletionSource<bool> sync;
    // Counted by sign-in, resolution, sign-out and manual sync only. The refresh and the two
    // waiting hooks do not count, so a panel that merely opens still leaves this at 0.
    int calls = 0;  // any bridge operation
};

// The single list behind saving, restoring and declaring the stored hooks. A hook that the
// constructor replaces but this list lacks would keep its lambda after the test, with a reference
// to a FakeBridge that is gone.
#define HOOKS(X)                                                                                                   \
    X(isPaused) X(isOptedIn) X(isPromptDismissed) X(setOptIn) X(setPromptDismissed) X(hasBridge) X(ensureBridge) \
    X(stateChanged) X(isCloudSaveReady) X(isSignedIn) X(isPlayerAccountLinked) X(isLinking) X(playerId)          \
    X(pendingConflict) X(signInAuthoritative) X(completeResolution) X(signOutToGuest) X(manualCloudSave)         \
    X(refreshAccountLink) X(whenReady) X(whenSnapshotApplied) X(signInPrompt) X(cancelSignIn)

// Replaces the static gate hooks for the lifetime of the object and puts the previous ones back in
// the destructor. The lambdas hold the FakeBridge by reference, so the bridge must outlive this
// object.
class HookSwap {
public:
    explicit HookSwap(FakeBridge& f) {
#define SAVE(n) saved_.n = H::n;
        HOOKS(SAVE)
#undef SAVE
        H::isPaused = [&f] { return f.paused; };
        H::isOptedIn = [&f] { return f.optedIn; };
        H::isPromptDismissed = [&f] { return f.dismissed; };
        H::setOptIn = [&f](bool on) { f.optedIn = on; };
        H::setPromptDismissed = [&f](bool d) { f.dismissed = d; };
        H::hasBridge = [&f] { return f.bridge; };
        H::ensureBridge = [&f] { f.bridge = true; };
        // Without a bridge there is no event to listen to, so the answer is a null pointer rather
        // than an event that never fires.
        H::stateChanged = [&f]() -> engine::Event<>* { return f.bridge ? &f.stateChanged : nullptr; };
        H::isCloudSaveReady = [&f] { return f.ready; };
        H::isSignedIn = [&f] { return f.signedIn; };
        H::isPlayerAccountLinked = [&f] { return f.linked; };
        H::isLinking = [&f] { return f.linking; };
        H::playerId = [&f] { return f.playerId; };
        // The panel is expected to ask for the compact form. If it asked for the long one, the
        // marker text would land in the status line and fail the comparison with prompt.
        H::signInPrompt = [&f](bool compact) { return compact ? f.prompt : "not compact!"; };
        H::cancelSignIn = [&f] { ++f.cancels; };
        H::pendingConflict = [&f] { return f.pending; };
        // The opt-in is set as soon as the call is made, before the task has any result. A failed
        // sign-in therefore leaves it on unless the panel takes it back, which the failure test
        // relies on.
        H::signInAuthoritative = [&f](bool restart) {
            ++f.calls;
            f.signInArgs.push_back(restart);
            f.optedIn = true;
            return f.signIn.GetTask();
        };
        H::completeResolution = [&f](Choice c) {
            ++f.calls;
            f.resolutions.push_back(c);
            return f.resolution.GetTask();
        };
        H::signOutToGuest = [&f] {
            ++f.calls;
            return engine::Task<bool>::FromResult(true);
        };
        H::manualCloudSave = [&f] {
            ++f.calls;
            return f.sync.GetTask();
        };
        H::refreshAccountLink = [] { return engine::Task<bool>::FromResult(true); };
        H::whenReady = [] { return engine::Task<bool>::FromResult(true); };
        H::whenSnapshotApplied = [] { return engine::Task<bool>::FromResult(true); };
    }
    ~HookSwap() {
#define RESTORE(n) H::n = saved_.n;
        HOOKS(RESTORE)
#undef RESTORE
    }

private:
    // Each field takes its type from the hook it stores, so a changed hook signature needs no edit
    // here.
    struct {
#define FIELD(n) decltype(H::n) n;
        HOOKS(FIELD)
#undef FIELD
    } saved_;
};

class AccountPanel : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Screen::SetSize(1080, 1920);
        swap = std::make_unique<HookSwap>(fake);
        // Reads online at each query, so a test can go offline just by changing the field.
        engine::Reachability::SetSource([this] { return online; });
    }
    void TearDown() override {
        // The hooks go back first, while fake still exists and before the engine is torn down, so
        // nothing that runs during the teardown is answered by the test's bridge.
        swap.reset();
        engine::Reachability::ResetSource();
        EngineTest::TearDown();
    }

    // The section as the options build it: a row with the button and the status line.
    AccountManagerUI* Build() {
        canvas = engine::UiFactory::CreateCanvas("OptionsLayer", 31000, {1080, 1920}, 0.5f);
        auto* section = engine::UiFactory::CreateNode("AccountSection", &canvas->transform());
        section->sizeDelta = {720, 72};
        auto* button = engine::UiFactory::CreateButton("SignIn", &section->transform(), "");
        status = engine::UiFactory::CreateLabel("Status", &section->transform(), "", 26);
        status->rectTransform()->sizeDelta = {400, 72};
        auto* sync = engine::UiFactory::CreateButton("Sync", &section->transform(), "Sync");
        auto* go = engine::GameObject::Create("AccountManagerUI");
        // The object stays inactive while the component is added and its fields are filled.
        // Activated earlier, the panel would wake with no button or labels to work on. The section
        // itself is never handed over; tests read it back through Section().
        go->SetActive(false);
        panel = go->AddComponent<AccountManagerUI>();
        panel->signInOutButton = button;
        panel->signInOutLabel = button->GetComponentInChildren<engine::Label>(true);
        panel->statusText = status.get();
        panel->linkButton = sync;
        panel->linkLabel = sync->GetComponentInChildren<engine::Label>(true);
        go->SetActive(true);
        Frames(2);
        return panel.get();
    }
    // Steps the engine clock in frames of 0.05 seconds until the time has passed, so Run(2.1)
    // takes about 42 frames and no real waiting. Timed texts need this, since Frames alone covers
    // only a few steps.
    void Run(double seconds) {
        double end = engine::Time::realtimeSinceStartupAsDouble() + seconds;
        while (engine::Time::realtimeSinceStartupAsDouble() < end) Frame(0.05f);
    }
    std::string Status() const { return status->text(); }
    std::string Primary() const { return panel->signInOutLabel->text(); }
    // Returns false for a missing button or one that refuses the press. The two frames afterwards
    // let the panel act on the click and redraw before the test reads its texts.
    bool Press(engine::Button* b) {
        bool pressed = b && b->Press();
        Frames(2);
        return pressed;
    }
    // The root is null until a dialog has been needed for the first time, so both the pointer and
    // the visibility are checked.
    bool DialogUp() const { return panel->DialogRoot() && panel->DialogRoot()->activeInHierarchy(); }
    // A card counts as selected when its outline is enabled; a card without an outline counts as
    // not selected.
    static bool Selected(CloudSaveVisualCard& card) {
        auto* outline = card.Root->GetComponent<engine::Outline>();
        return outline && outline->enabled();
    }
    void RaiseStateChanged() {
        fake.stateChanged.Raise();
        Frames(2);
    }
    // Does nothing unless the variable names a folder. The sizes run from 720 to 1080 wide, so the
    // screen ends at the 1080 x 1920 that SetUp chose; in another order the rest of the test would
    // go on at the wrong size.
    static void Shot(const std::string& name) {
        const char* keep = std::getenv("VELLISK_SHOT_DIR");
        if (!keep) return;
        for (engine::Vector2 size : {engine::Vector2{720, 1280}, engine::Vector2{1080, 1920}}) {
            engine::Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
            Frame();
            std::string err;
            EXPECT_TRUE(engine::SaveScreenshotHeadless(std::string(keep) + "/" + name + "-" +
                                                           std::to_string(static_cast<int>(size.x)) + ".png",
                                                       static_cast<int>(size.x), static_cast<int>(size.y), &err))
                << err;
        }
    }

    // Declared before swap so that it is destroyed after it, because the hooks refer to this
    // object.
    FakeBridge fake;
    std::unique_ptr<HookSwap> swap;
    bool online = true;
    engine::Canvas* canvas = nullptr;
    engine::Ref<engine::Label> status;
    engine::Ref<AccountManagerUI> panel;
};

// Builds the preview a conflict dialog works from. LocalNewer is set only when both sides have
// data: Preview(true, true, false) marks the device as newer, while Preview(true, false, false)
// marks neither side and leaves the remote details and the hint empty.
CloudSaveAccountPreview Preview(bool local, bool remote, bool remoteNewer) {
    CloudSaveAccountPreview p;
    p.Status = CloudSaveAccountFlowStatus::NeedsResolution;
    p.LocalHasData = local;
    p.RemoteHasData = remote;
    p.RemoteNewer = remoteNewer;
    p.LocalNewer = local && remote && !remoteNewer;
    p.LocalDetails = local ? "World 7 - Wave 4" : "";
    p.RemoteDetails = remote ? "World 11 - Wave 1" : "";
    p.LocalUpdatedText = "updated today";
    p.RemoteUpdatedText = "updated 5 min ago";
    p.DecisionHint = remote && local ? "The cloud save is further ahead." : "";
    return p;
}

TEST_F(AccountPanel, PausedTheSectionStaysHiddenWithNoHandler) {
    fake.paused = true;
    Build();
    EXPECT_FALSE(panel->Section()->activeSelf());
    EXPECT_FALSE(panel->signInOutButton->gameObject()->activeSelf());
    EXPECT_EQ(panel->signInOutButton->onClick.ListenerCount(), 0u);
    // The change is announced through the event and then by calling the handler directly, so the
    // section must stay hidden whichever way the news arrives.
    RaiseStateChanged();
    fake.stateChanged.Raise();
    panel->OnCloudStateChanged();
    Frames(2);
    EXPECT_FALSE(panel->Section()->activeSelf());
    // The handlers are called directly because the button has no listener here; a press would
    // prove nothing about their own check of the pause.
    panel->OnPrimaryClicked();
    panel->OnSecondaryClicked();
    EXPECT_EQ(fake.calls, 0);
    EXPECT_EQ(panel->DialogRoot(), nullptr);
}

TEST_F(AccountPanel, StatusFollowsTheBridgesState) {
    struct Case {
        bool optedIn, ready, signedIn, linked, pending;
        const char* status;
        const char* primary;
    };
    // The second and fourth rows differ only in the account link. Opted in but signed out reads
    // "needs sign in" when no account is linked and "off" when one is. Only the last row, with
    // everything in place, shows the player id and offers "Sign Out".
    const Case cases[] = {
        {false, false, true, false, false, "Cloud Save off", "Sign In"},
        {true, false, false, false, false, "Cloud Save needs sign in", "Sign In"},
        {true, false, true, false, false, "Cloud Save needs account link", "Sign In"},
        {true, false, false, true, false, "Cloud Save off", "Sign In"},
        {true, true, true, true, false, "Cloud Save on\nPlayer 5f1c0a9e3b7d2c4e6a8b0d1f", "Sign Out"},
    };
    Build();
    EXPECT_TRUE(panel->Section()->activeSelf());
    EXPECT_FALSE(panel->linkButton->gameObject()->activeSelf()) << "sync-now stays hidden";
    for (const auto& c : cases) {
        fake.optedIn = c.optedIn;
        fake.ready = c.ready;
        fake.signedIn = c.signedIn;
        fake.linked = c.linked;
        RaiseStateChanged();
        EXPECT_EQ(Status(), c.status);
        EXPECT_EQ(Primary(), c.primary);
    }
    EXPECT_FALSE(status->readsMarkup()) << "the player id is shown as typed";
    // While the bridge is linking, the button is locked although the last row's state would
    // otherwise offer "Sign Out".
    fake.linking = true;
    RaiseStateChanged();
    EXPECT_FALSE(panel->signInOutButton->interactable);
}

// Only an id of the services' own form reaches the line, and as plain text.
TEST_F(AccountPanel, TheStatusLineShowsOnlyAServicesPlayerId) {
    fake.optedIn = fake.ready = fake.linked = true;
    Build();
    // The accepted form is 24 lowercase hex digits. The rejected ids each break one part of that:
    // markup around the digits, capitals, 23 digits, 25 digits and an empty id. A rejected id
    // drops the whole player line but keeps "Cloud Save on".
    const std::pair<const char*, const char*> cases[] = {
        {"5f1c0a9e3b7d2c4e6a8b0d1f", "Cloud Save on\nPlayer 5f1c0a9e3b7d2c4e6a8b0d1f"},
        {"<b>5f1c0a9e3b7d2c4e6a8b</b>", "Cloud Save on"},
        {"5F1C0A9E3B7D2C4E6A8B0D1F", "Cloud Save on"},
        {"5f1c0a9e3b7d2c4e6a8b0d1", "Cloud Save on"},
        {"5f1c0a9e3b7d2c4e6a8b0d1f0", "Cloud Save on"},
        {"", "Cloud Save on"},
    };
    for (const auto& [id, line] : cases) {
        fake.playerId = id;
        RaiseStateChanged();
        EXPECT_EQ(Status(), line) << id;
    }
    EXPECT_FALSE(status->readsMarkup());
}

// A sign-in waiting for its page shows where to go and the code, and its button cancels it.
TEST_F(AccountPanel, AWaitingSignInShowsItsAddressAndCodeWithCancel) {
    Build();
    Press(panel->signInOutButton.get());
    Frames(2);
    EXPECT_EQ(Status(), "Opening account sign in...");
    // The prompt appears some time after the sign-in began and no state change is raised for it,
    // so the panel has to notice it by itself as frames pass.
    fake.prompt = "Code K7QM2X at\nhttp://127.0.0.1:28765/accounts/sign-in\n?request=5f1c0a9e3b7d2c4e6a8b0d1f2e3c4b5a";
    Frames(2);
    EXPECT_EQ(Status(), fake.prompt);
    EXPECT_EQ(Primary(), "Cancel");
    EXPECT_TRUE(panel->signInOutButton->interactable);
    EXPECT_FALSE(status->readsMarkup()) << "the address is shown as typed";
    Shot("panel-sign-in-code");
    // The same button that started the sign-in now cancels it. The press must reach cancelSignIn
    // and must not call signInAuthoritative a second time, so signInArgs stays at one entry.
    Press(panel->signInOutButton.get());
    EXPECT_EQ(fake.cancels, 1);
    EXPECT_TRUE(fake.signInArgs.size() == 1) << "cancelling starts nothing new";
    // The prompt is emptied before the task completes; otherwise the panel would still see a
    // waiting sign-in and could keep the address in place of the answer.
    fake.prompt.clear();
    CloudSaveSignInResult cancelled;
    cancelled.Message = "Lumeon account sign-in cancelled.\nTry signing in again?";
    fake.signIn.TrySetResult(cancelled);
    Frames(3);
    EXPECT_EQ(Status(), cancelled.Message);
    EXPECT_EQ(Primary(), "Sign In");
}

TEST_F(AccountPanel, WithoutInternetTurningOnSaysSoAndStaysEnabled) {
    // The connection is checked before anything is asked of the bridge, so there is no call to
    // undo: the opt-in stays off, the panel is not busy and the button can be pressed again.
    online = false;
    Build();
    Press(panel->signInOutButton.get());
    EXPECT_EQ(Status(), "Cloud Save needs internet.");
    EXPECT_TRUE(panel->signInOutButton->interactable);
    EXPECT_FALSE(panel->busy());
    EXPECT_EQ(fake.calls, 0);
    EXPECT_FALSE(fake.optedIn);
}

TEST_F(AccountPanel, ASuccessfulSignInAsksForARestartAndOnlyLetsThePlayerLeave) {
    Build();
    Press(panel->signInOutButton.get());
    // The panel asks for the sign-in in its restart form, which is why a success leads to the
    // restart dialog below and not straight back to play.
    EXPECT_EQ(fake.signInArgs, (std::vector<bool>{true}));
    EXPECT_EQ(Status(), "Opening account sign in...");
    EXPECT_FALSE(panel->signInOutButton->interactable);
    ASSERT_NE(panel->BusySpinnerRect(), nullptr);
    EXPECT_TRUE(panel->BusySpinnerRect()->gameObject()->activeInHierarchy());

    CloudSaveSignInResult ok;
    ok.Success = true;
    ok.RestartRequired = true;
    ok.Message = "Cloud Save enabled.\nPlease restart the game.";
    // Set before the result arrives, so both reasons for a dialog exist at once and the test shows
    // that the restart wins.
    fake.pending = Preview(true, true, true);  // not offered while a restart is pending
    fake.signIn.TrySetResult(ok);
    Frames(3);
    EXPECT_EQ(Primary(), "Exit Game");
    EXPECT_EQ(Status(), "Cloud Save enabled.\nPlease restart the game.") << "the closing text is read first";
    ASSERT_TRUE(DialogUp());
    EXPECT_EQ(panel->DialogTitle()->text(), "Restart Required");
    EXPECT_EQ(panel->DialogText()->text(), "Cloud Save enabled.\nPlease restart the game.");
    EXPECT_EQ(panel->DialogLeftLabel()->text(), "Exit Game");
    EXPECT_FALSE(panel->DialogRightButton()->gameObject()->activeSelf());
    // The closing text is held for two seconds; 2.1 goes just past that, and the line then falls
    // back to the standing restart text.
    Run(2.1);
    EXPECT_EQ(Status(), "Cloud Save enabled\nRestart required");
    // A state change normally offers the waiting conflict. Here it must neither replace the
    // restart dialog nor resolve anything.
    RaiseStateChanged();
    EXPECT_EQ(fake.resolutions.size(), 0u);
    EXPECT_EQ(panel->DialogTitle()->text(), "Restart Required");

    // Checked before the press as well, so the request seen afterwards can only come from the
    // dialog's button.
    EXPECT_FALSE(engine::Application::QuitRequested());
    Press(panel->DialogLeftButton());
    EXPECT_TRUE(engine::Application::QuitRequested());
}

// The hook switched the opt-in on when the sign-in began. Once the task fails with no conflict
// waiting, the panel must switch it off and mark the prompt as dismissed, which brings the player
// back to "Cloud Save off" after the message has had its two seconds.
TEST_F(AccountPanel, AFailedSignInPutsANewPlayersOptInBack) {
    Build();
    Press(panel->signInOutButton.get());
    CloudSaveSignInResult failed;
    failed.Message = "Lumeon account sign-in timed out.\nTry signing in again?";
    fake.signIn.TrySetResult(failed);
    Frames(3);
    EXPECT_FALSE(fake.optedIn);
    EXPECT_TRUE(fake.dismissed);
    EXPECT_EQ(Status(), failed.Message);
    Run(2.1);
    EXPECT_EQ(Status(), "Cloud Save off");
    EXPECT_TRUE(panel->signInOutButton->interactable);
}

TEST_F(AccountPanel, ASignInThatLeavesTheChoiceOpenKeepsTheOptInAndOffersTheDialog) {
    Build();
    Press(panel->signInOutButton.get());
    // The bridge's state has to be in place before the task completes, because the panel reads it
    // when the flow ends. The result carries only a message, as in the failed sign-in; the ready,
    // linked bridge and its pending preview are what make the panel keep the opt-in.
    fake.ready = fake.linked = true;
    fake.pending = Preview(true, true, false);
    CloudSaveSignInResult open;
    open.Message = "Signed in. Choose which save should win.";
    fake.signIn.TrySetResult(open);
    Frames(3);
    EXPECT_TRUE(fake.optedIn);
    EXPECT_FALSE(fake.dismissed);
    EXPECT_TRUE(DialogUp());
    EXPECT_EQ(panel->DialogLeftLabel()->text(), "Select Device");
}

TEST_F(AccountPanel, AnEmptyCloudResolvesOnSelectDeviceWithoutAConfirm) {
    Build();
    fake.optedIn = fake.ready = fake.linked = true;
    fake.pending = Preview(true, false, false);
    RaiseStateChanged();
    ASSERT_TRUE(DialogUp());
    EXPECT_EQ(panel->DialogText()->text(), "Cloud is empty. Upload this device save?");
    EXPECT_EQ(panel->DialogLeftLabel()->text(), "Select Device");
    // The card of the empty side refuses the press, so the selection cannot move to a save that
    // does not exist and the button keeps its "Select Device" label.
    EXPECT_FALSE(panel->CloudCard().Root->GetComponent<engine::Button>()->Press());
    EXPECT_EQ(panel->DialogLeftLabel()->text(), "Select Device");
    EXPECT_TRUE(Selected(panel->DeviceCard()));

    // One press is enough here. With nothing in the cloud there is nothing to overwrite, so the
    // confirm page is skipped and UseLocal goes straight to the bridge.
    Press(panel->DialogLeftButton());
    EXPECT_FALSE(DialogUp());
    EXPECT_EQ(fake.resolutions, (std::vector<Choice>{Choice::UseLocal}));
    EXPECT_EQ(Status(), "Uploading this device save...");
    fake.pending.reset();
    fake.resolution.TrySetResult(true);
    Frames(3);
    EXPECT_EQ(Status(), "Cloud conflict resolved.");
    // Gives a reload time to begin if one had been asked for, so the check below does not pass
    // merely by looking too early.
    Run(1.0);
    EXPECT_FALSE(SceneReloadTransition::IsActive()) << "the device save is what plays already";
}

TEST_F(AccountPanel, ACloudNewerSaveIsConfirmedWithTheDeviceCrossedThenLoadedAndTheSceneReloads) {
    int loads = 0;
    // A reload needs a registered, loaded scene to return to. An empty one is enough, since only
    // the number of loads matters.
    engine::SceneManager::RegisterScene(0, "TD", [](engine::Scene&) {});
    engine::SceneManager::LoadSceneImmediate(0);
    // Subscribed after the first load so that only the reload is counted. The subscription is kept
    // in a variable so that the count lasts until the end of the test.
    engine::Subscription counted =
        engine::SceneManager::sceneLoaded().Subscribe([&loads](engine::Scene*, engine::LoadSceneMode) { ++loads; });
    Build();
    fake.optedIn = fake.ready = fake.linked = true;
    fake.pending = Preview(true, true, true);
    RaiseStateChanged();
    ASSERT_TRUE(DialogUp());
    EXPECT_EQ(panel->DialogText()->text(), "The cloud save is further ahead.");
    EXPECT_EQ(panel->DialogLeftLabel()->text(), "Select Cloud");
    EXPECT_TRUE(Selected(panel->CloudCard()));
    Shot("panel-conflict");

    Press(panel->DialogLeftButton());
    ASSERT_TRUE(DialogUp());
    EXPECT_EQ(panel->DialogText()->text(), "This will overwrite this device save.\nContinue?");
    EXPECT_TRUE(panel->DeviceCard().OverwriteOverlay->activeSelf());
    EXPECT_FALSE(panel->CloudCard().OverwriteOverlay->activeSelf());
    // The arrow is mirrored by a negative x scale: the cloud's save replaces the device's, so it
    // points towards the device card.
    EXPECT_FLOAT_EQ(panel->OverwriteArrow()->transform().localScale().x, -1.0f) << "pointing left";
    EXPECT_EQ(panel->DialogLeftLabel()->text(), "Back");
    EXPECT_EQ(panel->DialogRightLabel()->text(), "Overwrite");
    Shot("panel-confirm");

    // Back: the choice again, its default selected.
    ASSERT_TRUE(panel->DeviceCard().Root->GetComponent<engine::Button>() != nullptr);
    Press(panel->DialogLeftButton());
    ASSERT_TRUE(DialogUp());
    EXPECT_EQ(panel->DialogLeftLabel()->text(), "Select Cloud");
    EXPECT_FALSE(panel->OverwriteArrow()->activeSelf());
    EXPECT_TRUE(fake.resolutions.empty());

    // The buttons change meaning between the pages. On the choice page the left one selects; on
    // the confirm page the left one goes back and the right one overwrites. Two left presses in a
    // row would only return to the choice.
    Press(panel->DialogLeftButton());
    Press(panel->DialogRightButton());  // Overwrite
    EXPECT_FALSE(DialogUp());
    EXPECT_EQ(fake.resolutions, (std::vector<Choice>{Choice::UseCloud}));
    EXPECT_EQ(Status(), "Loading cloud save...");
    // Cleared before the answer, as a bridge that has settled the conflict would have it; a
    // preview still pending at that moment would bring the dialog up again.
    fake.pending.reset();
    fake.resolution.TrySetResult(true);
    Run(1.0);
    EXPECT_EQ(loads, 1) << "the game scene reloads with the cloud save";
}

TEST_F(AccountPanel, CancelKeepsTheConflictAndTheDialogReturnsAtTheNextChange) {
    Build();
    fake.optedIn = fake.ready = fake.linked = true;
    fake.pending = Preview(true, true, false);
    RaiseStateChanged();
    ASSERT_TRUE(DialogUp());
    EXPECT_EQ(panel->DialogLeftLabel()->text(), "Select Device") << "the device is newer";
    // Cancelling makes no call to the bridge. The preview stays pending, so the status later reads
    // "Choose save" while the dialog stays closed until something offers it again.
    Press(panel->DialogRightButton());  // Cancel
    EXPECT_FALSE(DialogUp());
    EXPECT_EQ(Status(), "Cloud sync paused.");
    Run(2.1);
    EXPECT_EQ(Status(), "Cloud changed\nChoose save");
    EXPECT_FALSE(DialogUp());
    RaiseStateChanged();
    EXPECT_TRUE(DialogUp());
    EXPECT_TRUE(fake.resolutions.empty());
}

// The panel outlives the options: opening them offers a cancelled choice again, and a
// choice the bridge refused (the cloud changed again) comes back at once with its answer.
TEST_F(AccountPanel, AWaitingChoiceComesBackWhenTheOptionsOpenAndRightAfterARefusal) {
    Build();
    fake.optedIn = fake.ready = fake.linked = true;
    fake.pending = Preview(true, true, false);
    RaiseStateChanged();
    ASSERT_TRUE(DialogUp());
    Press(panel->DialogRightButton());  // Cancel
    ASSERT_FALSE(DialogUp());
    engine::GameObject* options = canvas->gameObject();
    // The canvas is switched off, not the panel, whose object sits outside it. The panel must
    // therefore notice that its section became visible again, because its own object is never
    // switched.
    options->SetActive(false);
    Frames(2);
    EXPECT_FALSE(DialogUp());
    options->SetActive(true);  // the player opens the options again
    Frames(2);
    ASSERT_TRUE(DialogUp()) << "no state change was needed";

    // The choice meets a cloud that moved: the bridge answers false with a fresh preview.
    Press(panel->DialogLeftButton());  // Select Device
    Press(panel->DialogRightButton());  // Overwrite
    ASSERT_EQ(fake.resolutions.size(), 1u);
    // The new preview is in place before both the event and the refusal, so whichever one the
    // panel acts on, it reads the newer state.
    fake.pending = Preview(true, true, true);
    // The event arrives while the resolution task is still open. The panel must not lose the
    // conflict for that reason: when the task answers false, the dialog has to return without
    // another event.
    fake.stateChanged.Raise();  // heard while the flow still runs
    fake.resolution.TrySetResult(false);
    Frames(3);
    ASSERT_TRUE(DialogUp());
    // The default follows the fresh preview. The first one had the device newer and offered
    // "Select Device"; this one has the cloud newer, so the offer changes sides.
    EXPECT_EQ(panel->DialogLeftLabel()->text(), "Select Cloud") << "the new preview";
}

TEST_F(AccountPanel, AFailedSyncKeepsItsTextTwoSeconds) {
    Build();
    fake.optedIn = fake.ready = fake.linked = true;
    RaiseStateChanged();
    // Called directly because the sync button stays hidden and could not be pressed.
    panel->OnSecondaryClicked();
    Frames(1);
    EXPECT_EQ(Status(), "Syncing Cloud Save...");
    fake.sync.TrySetResult(false);
    Frames(2);
    EXPECT_EQ(Status(), "Nothing to sync or sync failed.");
    // 1.5 seconds lie inside the two-second hold and the further 0.6 leads past it, so the two
    // checks enclose the moment at which the line changes back.
    Run(1.5);
    EXPECT_EQ(Status(), "Nothing to sync or sync failed.");
    Run(0.6);
    EXPECT_EQ(Status(), "Cloud Save on\nPlayer 5f1c0a9e3b7d2c4e6a8b0d1f");
}

TEST(AccountPanelLayout, DialogSizeAndSpinnerPlace) {
    // The sizes fit 88% of the width held between 760 and 980, and 44% of the height held between
    // 480 and 660. For 1080 x 1920 that is 950.4, and 844.8 cut to 660; for 720 x 1280 it is 633.6
    // raised to 760, and 563.2. A zero size gives the result of a 1080 x 1920 root.
    EXPECT_EQ(AccountManagerUI::GetConflictDialogSize({1080, 1920}), (engine::Vector2{950.4f, 660}));
    EXPECT_EQ(AccountManagerUI::GetConflictDialogSize({720, 1280}), (engine::Vector2{760, 563.2f}));
    EXPECT_EQ(AccountManagerUI::GetConflictDialogSize({0, 0}), (engine::Vector2{950.4f, 660}));
    EXPECT_EQ(AccountManagerUI::GetConflictDialogSize({2000, 900}), (engine::Vector2{980, 480}));
    // The values fit half the text's width plus 22, so 300 gives 172. A text wider than its line
    // is held back: 700 in a line of 600 would give 372 but gets 308. A negative width counts as
    // zero and leaves the 22.
    EXPECT_FLOAT_EQ(AccountManagerUI::BusySpinnerX(300, 600), 172);
    EXPECT_FLOAT_EQ(AccountManagerUI::BusySpinnerX(700, 600), 308);
    EXPECT_FLOAT_EQ(AccountManagerUI::BusySpinnerX(-5, 0), 22);
}

TEST_F(AccountPanel, TheDialogTakesItsSizeFromTheRootAndTheSpinnerSitsBesideTheText) {
    Build();
    // The line is made exactly 600 wide, the same number passed to BusySpinnerX below, so the
    // expected place is worked out from what the panel sees.
    status->rectTransform()->sizeDelta = {600, 72};
    status->autoSize = false;
    Press(panel->signInOutButton.get());  // busy: the spinner shows
    auto* spinner = panel->BusySpinnerRect();
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->sizeDelta, (engine::Vector2{28, 28}));
    EXPECT_EQ(spinner->gameObject()->name(), "CloudSaveBusySpinner");
    EXPECT_FLOAT_EQ(spinner->anchoredPosition.x, AccountManagerUI::BusySpinnerX(status->preferredWidth(), 600));
    CloudSaveSignInResult ok;
    ok.Success = true;
    ok.RestartRequired = true;
    // The result has no message, so the dialog has to supply the restart text itself.
    fake.signIn.TrySetResult(ok);
    Frames(3);
    EXPECT_FALSE(spinner->gameObject()->activeSelf());
    ASSERT_NE(panel->DialogPanel(), nullptr);
    EXPECT_EQ(panel->DialogPanel()->sizeDelta, (engine::Vector2{950.4f, 660})) << "a 1080 x 1920 root";
    EXPECT_EQ(panel->DialogText()->text(), "Cloud Save enabled.\nPlease restart the game.") << "blank message";
}

}  // namespace
