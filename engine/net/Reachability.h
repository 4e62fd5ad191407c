#pragma once
// "Is there some network": a non-loopback interface is up, or every
// configured endpoint is on a loopback host (the local server needs none).
// A headless run on the in-process network is always reachable. Tests
// replace the answer with SetSource.
#include <functional>

namespace engine {

class Reachability {
public:
    static bool IsReachable();

    using Source = std::function<bool()>;
    // An empty function restores the default; the engine reset does too.
    static void SetSource(Source source);
    static void ResetSource() { SetSource(nullptr); }

    // From the OS: an interface other than loopback is up and running with an
    // IPv4 or IPv6 address.
    static bool AnyNetworkInterfaceUp();
};

}  // namespace engine
