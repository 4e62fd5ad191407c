/*
 * Answers the reachability question by falling through in order: an installed source decides
 * alone, then the in-process network, then loopback-only settings, and last a walk over the OS
 * interface list. The source sits in one static that SetSource replaces and the engine reset
 * empties.
 */
#include "engine/net/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include "engine/core/Engine.h"
#include "engine/net/InProcessNetwork.h"
#include "engine/net/NetSettings.h"

namespace engine {
namespace {

Reachability::Source& Installed() {
    static Reachability::Source source;
    return source;
}

ResetHook resetReachability("Reachability", [] { Reachability::ResetSource(); });

}  // namespace

bool Reachability::IsReachable() {
    if (auto& s = Installed()) return s();
    if (InProcessNetwork::Selected()) return true;
    return NetSettings::Current().AllLoopback() || AnyNetworkInterfaceUp();
}

void Reachability::SetSource(Source source) { Installed() = std::move(source); }

bool Reachability::AnyNetworkInterfaceUp() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (ifaddrs* i = list; i && !up; i = i->ifa_next) {
        // getifaddrs may list an interface with a null address, so that is checked before the
        // family is read.
        if (!i->ifa_addr) continue;
        int family = i->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        unsigned flags = i->ifa_flags;
        up = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return up;
}

}  // namespace engine
