/*
 * Keeps a list of named callbacks per phase and runs them in registration order; a hook that
 * throws a standard exception is logged and the next one still runs.
 */
#include "engine/core/Startup.h"

#include <exception>

#include "engine/core/Log.h"

namespace engine {
namespace {

struct Hook {
    std::string name;
    std::function<void()> fn;
};

std::vector<Hook>& Hooks(StartupPhase phase) {
    // Built on first use, so hooks registered by static constructors elsewhere find it ready. The
    // phase's enum value is the index.
    static std::vector<Hook> hooks[3];
    return hooks[static_cast<int>(phase)];
}

}  // namespace

void Startup::Register(StartupPhase phase, std::string name, std::function<void()> fn) {
    Hooks(phase).push_back({std::move(name), std::move(fn)});
}

void Startup::Run(StartupPhase phase) {
    // Hooks added to this same phase meanwhile are not in the copy.
    auto hooks = Hooks(phase);  // a hook may register more for a later phase
    for (auto& h : hooks) {
        try {
            h.fn();
        } catch (const std::exception& e) {
            Log::Error("Start-up hook " + h.name + " failed: " + e.what());
        }
    }
}

void Startup::Remove(const std::string& name) {
    for (int p = 0; p < 3; ++p)
        std::erase_if(Hooks(static_cast<StartupPhase>(p)), [&](const Hook& h) { return h.name == name; });
}

std::vector<std::string> Startup::Names(StartupPhase phase) {
    std::vector<std::string> out;
    for (auto& h : Hooks(phase)) out.push_back(h.name);
    return out;
}

}  // namespace engine
