#pragma once
// The service every rewarded action passes through: the Shop's reward buttons, the
// offline bonus claim. The game shows no adverts, so every request is granted: the
// callback is queued and runs on the main thread in the service's next per-frame drain,
// never inside ShowRewardedAd. One service lives across scene loads (Instance).
//
//   if (AdsManager* ads = AdsManager::Instance; ads && ads->IsRewardedAdReady())
//       ads->ShowRewardedAd([] { GrantTheReward(); });   // runs next frame
#include <functional>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Event.h"
#include "services/MainThreadQueue.h"

class AdsManager : public SingletonBehaviour<AdsManager> {
public:
    // Raised once after the service has started: rewarded actions are available.
    static engine::Event<>& OnAdLoaded();
    // Raised by the argument-less ShowRewardedAd (a control may be bound to it).
    static engine::Event<>& OnAdRewarded();

    bool IsRewardedAdReady() const { return true; }
    // Queues the callback for the next drain; an empty callback is accepted and does nothing.
    void ShowRewardedAd(std::function<void()> onRewardCallback);
    void ShowRewardedAd();
    // Any thread may queue; the drain runs on the main thread, outside the lock.
    void EnqueueOnMainThread(std::function<void()> action);
    size_t QueuedCount();

    // The persistent service (made once).
    static AdsManager* EnsureInstance();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    MainThreadQueue queue_;
    bool announced_ = false;
};
