#pragma once
// Opens the eternal-wave panel from a link of the game's own scheme "velliskidle"
// ("velliskidle://event/eternal-wave"; the routes "events/eternal-wave", "eternal-wave"
// and "eternalwave" too, in any letter case, doubled or trailing slashes aside): the link
// the game was started with and every link delivered while it runs. The latest link waits
// and goes to PrestigeManager::OpenEternalWaveFromDeepLink once a prestige manager exists,
// looked for once a frame for at most 180 frames, and again after every scene load.
// A start-up hook makes the one handler, kept across loads, before the first scene.
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"

class AppStoreEventDeepLinkHandler : public engine::Behaviour<AppStoreEventDeepLinkHandler> {
public:
    static constexpr std::string_view Scheme = "velliskidle";
    static constexpr std::string_view EternalWaveDeepLink = "velliskidle://event/eternal-wave";
    static constexpr int MaxDispatchFrames = 180;

    static inline AppStoreEventDeepLinkHandler* instance = nullptr;

    // The start-up hook's work: the handler's own object, unless one lives.
    static void Bootstrap();
    static bool IsEternalWaveDeepLink(std::string_view url);
    // host + "/" + path of an absolute link, slashes trimmed and collapsed, lower case;
    // nullopt-like empty text with ok false when it is not an absolute link.
    static bool BuildRoute(std::string_view url, std::string& route);

    // An eternal-wave link replaces the pending one and starts the dispatch; others are ignored.
    void QueueDeepLink(const std::string& url);
    const std::string& PendingUrl() const { return pendingUrl_; }
    bool IsDispatching() const { return static_cast<bool>(dispatchRoutine_); }

    void Awake() override;
    void OnDestroy() override;

private:
    void TryStartDispatchRoutine();
    engine::Routine DispatchWhenReady();

    std::string pendingUrl_;
    engine::RoutineHandle dispatchRoutine_;
    engine::Subscription linkSub_, sceneSub_;
    bool duplicate_ = false;
};
