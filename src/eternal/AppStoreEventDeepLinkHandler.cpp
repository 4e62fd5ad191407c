/*
 * Filters incoming links by scheme and route, keeps the latest match in pendingUrl_ and hands it
 * to the prestige manager from a routine that polls once a frame. Awake subscribes to links and
 * scene loads before it queues the launch link, and OnDestroy drops both subscriptions.
 * dispatchRoutine_ doubles as the running flag, so one dispatch runs at a time. A link whose
 * dispatch timed out stays pending until a scene load or another matching link starts the routine
 * again.
 */
#include "eternal/AppStoreEventDeepLinkHandler.h"

#include <algorithm>
#include <cctype>

#include "app/data/TextTrim.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/platform/DeepLinks.h"
#include "eternal/PrestigeManager.h"

namespace {

engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "AppStoreEventDeepLinkHandler.Reset",
                              [] { AppStoreEventDeepLinkHandler::instance = nullptr; });
engine::StartupHook bootstrap(engine::StartupPhase::BeforeSceneLoad, "AppStoreEventDeepLinkHandler.Bootstrap",
                              [] { AppStoreEventDeepLinkHandler::Bootstrap(); });

constexpr std::string_view kRoutes[] = {"event/eternal-wave", "events/eternal-wave", "eternal-wave", "eternalwave"};

}  // namespace

void AppStoreEventDeepLinkHandler::Bootstrap() {
    if (instance && instance->IsAlive()) return;
    auto* g = engine::GameObject::Create("AppStoreEventDeepLinkHandler");
    engine::DontDestroyOnLoad(g);
    g->AddComponent<AppStoreEventDeepLinkHandler>();
}

bool AppStoreEventDeepLinkHandler::BuildRoute(std::string_view url, std::string& route) {
    route.clear();
    // An absolute link: a scheme (a letter, then letters, digits, '+', '-', '.'), ':', more.
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 >= url.size() ||
        !std::isalpha(static_cast<unsigned char>(url[0])))
        return false;
    for (size_t i = 1; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    std::string_view rest = url.substr(colon + 1);
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string_view host, path = rest;
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const size_t slash = rest.find('/');
        host = rest.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        // Drops user info and port, so "user@event:80" leaves "event".
        if (const size_t at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
        if (const size_t port = host.find(':'); port != std::string_view::npos) host = host.substr(0, port);
    }
    std::string text = std::string(host) + "/" + std::string(path);
    const size_t first = text.find_first_not_of('/');
    text = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of('/') - first + 1);
    for (size_t at; (at = text.find("//")) != std::string::npos;) text.replace(at, 2, "/");
    route = MyGame::text::Lowered(text);
    return true;
}

bool AppStoreEventDeepLinkHandler::IsEternalWaveDeepLink(std::string_view url) {
    if (url.find_first_not_of(" \t\r\n") == std::string_view::npos) return false;
    std::string route;
    if (!BuildRoute(url, route)) return false;
    // BuildRoute has succeeded by now, so the colon exists and the cut yields exactly the scheme.
    if (MyGame::text::Lowered(url.substr(0, url.find(':'))) != Scheme) return false;
    return std::find(std::begin(kRoutes), std::end(kRoutes), route) != std::end(kRoutes);
}

void AppStoreEventDeepLinkHandler::QueueDeepLink(const std::string& url) {
    if (!IsEternalWaveDeepLink(url)) return;
    pendingUrl_ = url;
    TryStartDispatchRoutine();
}

void AppStoreEventDeepLinkHandler::TryStartDispatchRoutine() {
    // A running routine needs no restart for a newer link: it reads pendingUrl_ only once it has
    // found a manager.
    if (pendingUrl_.empty() || dispatchRoutine_) return;
    dispatchRoutine_ = StartRoutine(DispatchWhenReady());
}

engine::Routine AppStoreEventDeepLinkHandler::DispatchWhenReady() {
    // This first wait keeps the routine from finishing before TryStartDispatchRoutine has stored
    // its handle; otherwise the finished handle would be stored after the clear below.
    co_await engine::NextFrame{};
    for (int frame = 0; frame < MaxDispatchFrames; ++frame) {
        PrestigeManager* manager = PrestigeManager::Instance;
        if (!manager || !manager->IsAlive()) manager = engine::FindObjectOfType<PrestigeManager>(true);
        if (manager) {
            // The link is copied and both fields are cleared before the call, so a link queued
            // during it starts a dispatch of its own instead of being wiped afterwards.
            const std::string url = pendingUrl_;
            pendingUrl_.clear();
            dispatchRoutine_ = {};
            manager->OpenEternalWaveFromDeepLink(url);
            co_return;
        }
        co_await engine::NextFrame{};
    }
    engine::Log::Warning("[DeepLink] Could not dispatch Eternal Wave link after " + std::to_string(MaxDispatchFrames) +
                         " frames: " + pendingUrl_);
    dispatchRoutine_ = {};
}

void AppStoreEventDeepLinkHandler::Awake() {
    // A second handler leaves before it subscribes, so links are not handled twice. Its OnDestroy
    // then keeps instance, which points to the first one.
    if (instance && instance != this && instance->IsAlive()) {
        duplicate_ = true;
        engine::Destroy(gameObject());
        return;
    }
    instance = this;
    if (!gameObject()->transform().parent()) engine::DontDestroyOnLoad(gameObject());
    linkSub_ = engine::DeepLinks::Activated().Subscribe([this](const std::string& url) { QueueDeepLink(url); });
    sceneSub_ = engine::SceneManager::sceneLoaded().Subscribe(
        [this](engine::Scene*, engine::LoadSceneMode) { TryStartDispatchRoutine(); });
    const std::string launch = engine::DeepLinks::LaunchLink();
    if (!launch.empty()) QueueDeepLink(launch);
}

void AppStoreEventDeepLinkHandler::OnDestroy() {
    if (instance == this) instance = nullptr;
    linkSub_.Reset();
    sceneSub_.Reset();
}
