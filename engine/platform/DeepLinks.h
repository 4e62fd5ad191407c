#pragma once
// Deep links: the link the app was launched with (--link), and links
// delivered while it runs. Links come from outside, so each is checked first:
// at most 2048 bytes, no white space or control bytes, and a scheme
// ("name:"). A refused link is logged and dropped.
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
};

}  // namespace engine
