#pragma once
// Figures a headless run prints in its one-line summary at exit. Subsystems
// add their own ("world=12", "gold=3.4K") without the program knowing them.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class RunSummary {
public:
    using Provider = std::function<std::string()>;
    static void Add(std::string key, Provider provider);
    static void Remove(const std::string& key);
    // "key=value key=value", in the order the keys were added.
    static std::string Line();
    static void Clear();
};

}  // namespace engine
