/*
 * Keeps the layer names in one shared list and uses a name's index as its draw rank. Define and
 * Reset swap the list and forget past warnings.
 */
#include "engine/render/SortingLayers.h"

#include <algorithm>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

struct State {
    std::vector<std::string> names{"Default"};
    std::set<std::string, std::less<>> warned;
};

State& S() {
    static State s;
    return s;
}

ResetHook layersReset("SortingLayers", [] { SortingLayers::Reset(); });

}  // namespace

void SortingLayers::Define(std::vector<std::string> names) {
    // The names are distinct to Value only by first match, so a duplicate never gets its own rank.
    if (std::find(names.begin(), names.end(), "Default") == names.end()) names.insert(names.begin(), "Default");
    S().names = std::move(names);
    S().warned.clear();
}

const std::vector<std::string>& SortingLayers::Names() { return S().names; }

bool SortingLayers::Exists(std::string_view name) {
    auto& n = S().names;
    return std::find(n.begin(), n.end(), name) != n.end();
}

int SortingLayers::Value(std::string_view name) {
    auto& n = S().names;
    for (size_t i = 0; i < n.size(); ++i)
        if (n[i] == name) return static_cast<int>(i);
    // insert reports true only for a new name, so repeated lookups log once.
    if (S().warned.insert(std::string(name)).second)
        Log::Warning("Render: unknown sorting layer '" + std::string(name) + "', drawn as Default");
    // "Default" can sit anywhere: with {"Back", "Default"} an unknown name ranks 1.
    for (size_t i = 0; i < n.size(); ++i)
        if (n[i] == "Default") return static_cast<int>(i);
    return 0;
}

void SortingLayers::Reset() {
    S().names = {"Default"};
    S().warned.clear();
}

}  // namespace engine
