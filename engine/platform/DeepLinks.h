#pragma once
// Deep links: the link the app was launched with (--link), and links
// delivered while it runs. Links come from outside, so each is checked first:
// at most 2048 bytes, no white space or control bytes, and a scheme
// ("name:"). A refused link is logged and dropped.
//
// A second program started with a link on a data folder in use hands the link
// over (HandOff: the file "pending_link.txt" there, written atomically, a newer
// one replacing an older); the running game, once WatchHandOffs is on, looks
// for it once a second of real time, deletes it and delivers its link.
#include <string>
#include <string_view>

#include "engine/core/Event.h"

namespace engine {

class DeepLinks {
public:
    static constexpr size_t kMaxLength = 2048;

    // The launch link once checked; empty when none (or refused).
    static std::string LaunchLink();
    // Delivers a link while running: raises Activated. False when refused.
    static bool Deliver(std::string_view url);
    // Raised with each delivered link.
    static Event<const std::string&>& Activated();

    static bool IsAcceptable(std::string_view url);

    static constexpr const char* kHandOffFileName = "pending_link.txt";
    // Writes the link for the game running on the data folder; false when refused or not written.
    static bool HandOff(std::string_view url);
    // The running game's side: look for a handed-over link once a second.
    static void WatchHandOffs(bool on);
    // Looks now (the watch calls it); true when a link was delivered.
    static bool PollHandOff();
};

}  // namespace engine
