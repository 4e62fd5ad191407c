/*
 * Turns reward requests into queued actions: both ShowRewardedAd overloads only push, and Update
 * on the claimed instance takes the actions out and runs them. The two events live in a
 * function-local static, not in the object, so listeners can subscribe before an instance exists.
 */
#include "services/AdsManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"

namespace {

struct Events {
    engine::Event<> loaded, rewarded;
};

Events& E() {
    static Events events;
    return events;
}

// The static events would keep their listeners until cleared, so both lists are emptied at this
// startup phase.
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "AdsManager.Events", [] {
    E().loaded.Clear();
    E().rewarded.Clear();
});

}  // namespace

engine::Event<>& AdsManager::OnAdLoaded() { return E().loaded; }
engine::Event<>& AdsManager::OnAdRewarded() { return E().rewarded; }

AdsManager* AdsManager::EnsureInstance() {
    // An instance that is no longer alive counts as missing and is replaced.
    if (!Instance || !Instance->IsAlive()) {
        auto* g = engine::GameObject::Create("AdsManager");
        engine::DontDestroyOnLoad(g);
        g->AddComponent<AdsManager>();
    }
    return Instance;
}

void AdsManager::Awake() {
    if (!ClaimInstance()) return;
    if (!gameObject()->transform().parent()) engine::DontDestroyOnLoad(gameObject());
}

void AdsManager::OnDestroy() { ReleaseInstance(); }

void AdsManager::ShowRewardedAd(std::function<void()> onRewardCallback) {
    EnqueueOnMainThread([callback = std::move(onRewardCallback)] {
        if (callback) callback();
    });
}

void AdsManager::ShowRewardedAd() {
    EnqueueOnMainThread([] {
        if (OnAdRewarded().ListenerCount() > 0) OnAdRewarded().Raise();
    });
}

void AdsManager::EnqueueOnMainThread(std::function<void()> action) { queue_.Push(std::move(action)); }

size_t AdsManager::QueuedCount() { return queue_.Count(); }

void AdsManager::Update() {
    if (Instance != this) return;
    if (!announced_) {
        // Listeners that start later refresh on their own; this tells the ones already up.
        announced_ = true;
        if (OnAdLoaded().ListenerCount() > 0) OnAdLoaded().Raise();
    }
    // Actions queued while draining (also by the actions) run in this same drain.
    while (std::function<void()> action = queue_.Take()) {
        action();
        // An action may destroy this service, so the drain stops before it touches the queue
        // again.
        if (!IsAlive()) return;
    }
}
