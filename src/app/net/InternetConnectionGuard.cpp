/*
 * Blocks play under an overlay while the connection is down. The start-up hooks clear the static
 * reference and create one persistent guard, whose Awake builds the hidden overlay and starts the
 * monitor loop. The loop awaits probes, which leave their result in lastProbeOnline and the time
 * of the next one in nextProbeTime, and then decides whether to block. SetBlocked makes the switch
 * for time, audio and overlay together, and Update animates the overlay while it is shown. All
 * timing uses real time, because game time is held during a block.
 */
#include "app/net/InternetConnectionGuard.h"

#include <algorithm>

#include "app/time/TimeScaleArbiter.h"
#include "app/ui/CloudSaveConflictVisuals.h"
#include "engine/audio/Audio.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/net/NetSettings.h"
#include "engine/net/Reachability.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"

namespace {

// Bootstrap returns early while a reference is set, so a leftover one would prevent a new guard.
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "InternetConnectionGuard.Reset",
                              [] { InternetConnectionGuard::ResetStatics(); });

engine::StartupHook bootstrapHook(engine::StartupPhase::BeforeSceneLoad, "InternetConnectionGuard.Bootstrap",
                                  [] { InternetConnectionGuard::Bootstrap(); });

}  // namespace

void InternetConnectionGuard::ResetStatics() { instance.reset(); }

double InternetConnectionGuard::Now() { return engine::Time::realtimeSinceStartupAsDouble(); }

void InternetConnectionGuard::Bootstrap() {
    if (instance) return;
    auto* go = engine::GameObject::Create("InternetConnectionGuard");
    engine::DontDestroyOnLoad(go);
    instance = go->AddComponent<InternetConnectionGuard>();
}

// A 404 counts as online, while a 503 or a null response does not.
bool InternetConnectionGuard::IsUsableNetworkResponse(const engine::HttpResponse* request) {
    if (!request) return false;
    if (request->result == engine::HttpResult::Success) return true;
    // The endpoint answered: a client error still proves the way is open.
    return request->result == engine::HttpResult::ProtocolError && request->status >= 200 && request->status <= 499;
}

void InternetConnectionGuard::Awake() {
    // A second guard removes itself before it builds an overlay or starts a loop, so only the
    // first one ever drives the block.
    if (instance && instance.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance = this;
    engine::DontDestroyOnLoad(gameObject());
    const auto& net = engine::NetSettings::Current();
    // The order matters: ProbeInternet tries the addresses in turn and stops at the first usable
    // answer.
    probeUrls = {net.servicesUrl, net.probeUrl};
    // The overlay is built before the loop starts, so the first block already has something to
    // show.
    CreateOverlay();
    StartRoutine(MonitorConnection());
}

void InternetConnectionGuard::OnDestroy() {
    // The hold is registered under a name, not tied to this object's life, so it must be released
    // here or game time would stay held.
    if (blocked) TimeScaleArbiter::Release(HoldName);
    // A duplicate being destroyed must not clear the reference to the live guard.
    if (instance.get() == this) instance.reset();
}

engine::Routine InternetConnectionGuard::MonitorConnection() {
    for (;;) {
        bool reachable = engine::Reachability::IsReachable();
        // Awaiting the probe suspends this loop, so the code below reads a finished result. Checks
        // come every 1.5 s and online probes are due after 4 s, so a quick probe is repeated at
        // about the third check, 4.5 s later.
        if (reachable && !probeRunning && Now() >= nextProbeTime) co_await ProbeInternet();
        if (reachable) {
            if (lastProbeOnline) {
                offlineSince = -1;
                SetBlocked(false);
            } else {
                // A negative offlineSince means no failure is being timed. If a probe fails at 10
                // s, the stamp becomes 10 and play goes on; the check at about 11.5 s finds the
                // grace used up and blocks on the stored result, without a new probe.
                if (offlineSince < 0) offlineSince = Now();
                if (Now() - offlineSince >= OfflineGraceSeconds) SetBlocked(true);
            }
        } else {
            // No network at all: no grace, and probe at once when it returns.
            offlineSince = Now();
            // When reachability returns, the block therefore stays until a probe has really
            // succeeded.
            lastProbeOnline = false;
            nextProbeTime = 0;
            SetBlocked(true);
        }
        co_await engine::WaitForSecondsRealtime(CheckIntervalSeconds);
    }
}

engine::Routine InternetConnectionGuard::ProbeInternet() {
    probeRunning = true;
    // Offline is assumed until an endpoint answers, so failures on every address, or an empty
    // list, need no extra handling.
    lastProbeOnline = false;
    // By index, without a copy of the list: the list is set once, at the start. Only the
    // status is read, so the client may answer without headers.
    for (size_t i = 0; i < probeUrls.size(); ++i) {
        engine::HttpResponse response = co_await engine::Http::Client().Probe(probeUrls[i], ProbeTimeoutSeconds);
        if (IsUsableNetworkResponse(&response)) {
            lastProbeOnline = true;
            break;
        }
    }
    probeRunning = false;
    // The caller updates blocked only after this returns, so the state before the probe sets the
    // pace: the probe that ends an outage is still followed by another after 1.5 s.
    nextProbeTime = Now() + (blocked ? CheckIntervalSeconds : OnlineProbeIntervalSeconds);
}

void InternetConnectionGuard::SetBlocked(bool value) {
    // The loop calls this at every check. Without this return, a repeated block would save the
    // guard's own audio pause as the previous state, and the sound would stay off afterwards.
    if (value == blocked) return;
    blocked = value;
    if (value) {
        // Read before the pause below, so audio that was already paused stays paused after
        // reconnecting.
        previousAudioPause = engine::AudioListener::pause();
        TimeScaleArbiter::Hold(HoldName);
        engine::AudioListener::SetPause(true);
        dotFrame = 0;
        // Zero makes the next Update write the text at once, starting at one dot.
        nextDotTick = 0;
        if (overlayRoot) overlayRoot->SetActive(true);
    } else {
        if (overlayRoot) overlayRoot->SetActive(false);
        TimeScaleArbiter::Release(HoldName);  // back to the game speed, or to another pause
        engine::AudioListener::SetPause(previousAudioPause);
    }
}

void InternetConnectionGuard::Update() {
    if (!blocked) return;
    // Nothing may restart game time under the overlay.
    TimeScaleArbiter::Apply();
    // Scaled time stands still during the hold, so the spinner needs the unscaled step.
    RotateSpinner(engine::Time::unscaledDeltaTime());
    if (Now() >= nextDotTick) {
        // The dots run 1, 2, 3, 0, and a full cycle takes 4 x 0.38 = 1.52 s.
        dotFrame = (dotFrame + 1) % 4;
        SetReconnectText("Reconnecting" + std::string(static_cast<size_t>(dotFrame), '.'));
        nextDotTick = Now() + DotStepSeconds;
    }
}

// --- overlay -----------------------------------------------------------------------------

namespace {

engine::Label* MakeLabel(engine::Transform* parent, const char* name, float size, bool bold, engine::Color color,
                         const char* text, engine::Vector2 offsetMin, engine::Vector2 offsetMax) {
    auto* go = engine::GameObject::Create(name, parent);
    auto* rect = go->AddComponent<engine::RectTransform>();
    CloudSaveConflictVisuals::SetRect(rect, {0, 0}, {1, 0}, offsetMin, offsetMax);
    auto* label = go->AddComponent<engine::Label>();
    label->fontSize = size;
    label->autoSize = true;
    label->fontSizeMax = size;
    // Text may shrink to 55% of its size but not below 14: 42 gives 23.1, while 24 would give 13.2
    // and is raised to 14.
    label->fontSizeMin = std::max(size * 0.55f, 14.0f);
    label->bold = bold;
    label->color = color;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->raycastTarget = false;
    label->SetText(text);
    return label;
}

}  // namespace

// The overlay is a child of the persistent guard, so it outlives scene changes with it.
void InternetConnectionGuard::CreateOverlay() {
    auto* root = engine::GameObject::Create("InternetConnectionOverlay", &transform());
    root->AddComponent<engine::RectTransform>();
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->renderMode = engine::RenderMode::ScreenSpaceOverlay;
    canvas->sortingOrder = 32760;
    auto* scaler = root->AddComponent<engine::CanvasScaler>();
    scaler->uiScaleMode = engine::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0.5f;
    scaler->screenMatchMode = engine::ScreenMatchMode::Expand;
    auto* group = root->AddComponent<engine::PanelGroup>();
    group->blocksRaycasts = true;
    group->interactable = true;
    // The dimmed backdrop catches every pointer so nothing underneath reacts.
    auto* dim = root->AddComponent<engine::Image>();
    dim->color = engine::Color(0, 0, 0, 0.74f);
    dim->raycastTarget = true;

    auto* content = engine::GameObject::Create("Content", &root->transform());
    auto* box = content->AddComponent<engine::RectTransform>();
    box->anchorMin = box->anchorMax = box->pivot = {0.5f, 0.5f};
    box->anchoredPosition = {0, 0};
    box->sizeDelta = {420, 360};

    auto* spinner = CloudSaveConflictVisuals::CreateBusySpinner(&content->transform(), "ReconnectSpinner", 82);
    CloudSaveConflictVisuals::PositionBusySpinner(spinner, 0, 52, 82);
    spinner->SetActive(true);
    spinnerRect = engine::RectTransform::Of(spinner);

    // Only this label is kept, as Update rewrites it. Its lower offset of 74 is the hint's upper
    // one, so the rows meet without overlapping.
    reconnectText = MakeLabel(&content->transform(), "ReconnectingText", 42, true, engine::Color(1, 0.96f, 0.84f, 1),
                              "Reconnecting...", {12, 74}, {-12, 144});
    MakeLabel(&content->transform(), "HintText", 24, false, engine::Color(0.84f, 0.8f, 0.68f, 0.95f),
              "Internet connection required", {12, 34}, {-12, 74});

    overlayRoot = root;
    // Hidden to match blocked, which starts false; SetBlocked(false) would return early and not
    // hide it.
    root->SetActive(false);
}

void InternetConnectionGuard::RotateSpinner(float deltaTime) {
    CloudSaveConflictVisuals::RotateBusySpinner(spinnerRect.get(), deltaTime);
}

void InternetConnectionGuard::SetReconnectText(const std::string& text) {
    // The reference can be empty, in which case the text is dropped.
    if (auto* label = reconnectText.get()) label->SetText(text);
}
