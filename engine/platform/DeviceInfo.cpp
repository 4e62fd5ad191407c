/*
 * Gathers machine facts through sysconf, unless an override is set, in which case Facts returns
 * that whole record. The platform, system and model names ignore the override.
 */
#include "engine/platform/DeviceInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"

namespace engine {
namespace {

std::optional<DeviceFacts>& Override() {
    static std::optional<DeviceFacts> facts;
    return facts;
}

ResetHook reset("DeviceInfo", [] { Override().reset(); });

}  // namespace

DeviceFacts DeviceInfo::FromOs() {
    DeviceFacts f;
    long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf returns -1 when it can't tell, so the count falls back to 1.
    f.processorCount = cpus > 0 ? static_cast<int>(cpus) : 1;
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    // Widened before multiplying, so a 32-bit long can't overflow: 4194304 pages of 4096 bytes
    // give 16384 MB. A failed query leaves the default 0.
    if (pages > 0 && pageSize > 0)
        f.systemMemoryMB = static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
    f.graphicsMemoryMB = 0;
    f.appVersion = Application::version();
    return f;
}

std::string DeviceInfo::platformName() {
#if defined(__linux__)
    return "Linux";
#elif defined(__APPLE__)
    return "macOS";
#else
    return "Unix";
#endif
}

std::string DeviceInfo::operatingSystem() {
    utsname u{};
    return uname(&u) == 0 ? std::string(u.sysname) + " " + u.release + " " + u.version : std::string();
}

std::string DeviceInfo::deviceModel() {
    utsname u{};
    return uname(&u) == 0 ? std::string(u.machine) : std::string();
}

DeviceFacts DeviceInfo::Facts() { return Override() ? *Override() : FromOs(); }

void DeviceInfo::SetFacts(std::optional<DeviceFacts> facts) { Override() = std::move(facts); }

}  // namespace engine
