#pragma once
// Keeps the game behind a "Reconnecting" overlay while the device is offline.
//
// A persistent object made before the first scene loads. It watches the
// platform's reachability every 1.5 s of real time and probes two endpoints
// (the services root, then the 204 probe). Losing reachability blocks at
// once; failed probes block once they have lasted 1.5 s. Blocking holds game
// time at 0 (through TimeScaleArbiter) and pauses audio under the overlay; the
// first good probe undoes it: the game speed and the audio pause come back.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/net/Http.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

class InternetConnectionGuard : public engine::Behaviour<InternetConnectionGuard> {
public:
    static constexpr float CheckIntervalSeconds = 1.5f;
    static constexpr float OnlineProbeIntervalSeconds = 4.0f;
    static constexpr float OfflineGraceSeconds = 1.5f;
    static constexpr int ProbeTimeoutSeconds = 3;
    static constexpr float DotStepSeconds = 0.38f;
    static constexpr const char* HoldName = "InternetConnectionGuard";

    // Start-up hook before the first scene: makes the guard when there is none.
    static void Bootstrap();
    static void ResetStatics();
    // The live guard, or none.
    static InternetConnectionGuard* Instance() { return instance.get(); }

    // Whether an endpoint answered: success, or an HTTP error status below 500.
    static bool IsUsableNetworkResponse(const engine::HttpResponse* request);

    void SetBlocked(bool value);
    bool IsBlocked() const { return blocked; }
    bool IsProbeRunning() const { return probeRunning; }
    bool LastProbeOnline() const { return lastProbeOnline; }
    const std::vector<std::string>& ProbeUrls() const { return probeUrls; }

    engine::GameObject* OverlayRoot() const { return overlayRoot.get(); }
    engine::RectTransform* SpinnerRect() const { return spinnerRect.get(); }
    engine::Label* ReconnectText() const { return reconnectText.get(); }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void CreateOverlay();
    engine::Routine MonitorConnection();
    engine::Routine ProbeInternet();
    static double Now();
    void RotateSpinner(float deltaTime);
    void SetReconnectText(const std::string& text);

    static inline engine::Ref<InternetConnectionGuard> instance;

    std::vector<std::string> probeUrls;
    engine::Ref<engine::GameObject> overlayRoot;
    engine::Ref<engine::RectTransform> spinnerRect;
    engine::Ref<engine::Label> reconnectText;
    bool blocked = false;
    bool probeRunning = false;
    bool lastProbeOnline = true;
    double nextProbeTime = 0;
    double offlineSince = -1;
    bool previousAudioPause = false;
    int dotFrame = 0;
    double nextDotTick = 0;
};
