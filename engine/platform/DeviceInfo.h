#pragma once
// Facts about the machine the game runs on: logical processors and system
// memory from the OS, graphics memory unknown (0), the app's version text, the
// platform's name, the operating system and the machine as the OS names them.
// Tests replace them with SetFacts.
#include <optional>
#include <string>

namespace engine {

struct DeviceFacts {
    int processorCount = 1;
    int systemMemoryMB = 0;    // 0: unknown
    int graphicsMemoryMB = 0;  // 0: unknown
    std::string appVersion;
};

class DeviceInfo {
public:
    static DeviceFacts Facts();
    static DeviceFacts FromOs();
    // nullopt restores the OS's facts (also done by the engine reset).
    static void SetFacts(std::optional<DeviceFacts> facts);

    static int processorCount() { return Facts().processorCount; }
    static int systemMemoryMB() { return Facts().systemMemoryMB; }
    static int graphicsMemoryMB() { return Facts().graphicsMemoryMB; }
    static std::string appVersion() { return Facts().appVersion; }
    // As the OS names them: "Linux"; "Linux 6.1.0-13-amd64 #1 SMP ..."; the machine, "x86_64".
    static std::string platformName();
    static std::string operatingSystem();
    static std::string deviceModel();
};

}  // namespace engine
