/*
 * Keeps an ordered list of keys with callbacks and calls them only when the line is built, so the
 * values are as of that moment.
 */
#include "engine/core/RunSummary.h"

#include <algorithm>

namespace engine {
namespace {

std::vector<std::pair<std::string, RunSummary::Provider>>& Items() {
    static std::vector<std::pair<std::string, RunSummary::Provider>> items;
    return items;
}

}  // namespace

void RunSummary::Add(std::string key, Provider provider) {
    // Keeps keys unique: a key added again moves to the end of the line.
    Remove(key);
    Items().emplace_back(std::move(key), std::move(provider));
}

void RunSummary::Remove(const std::string& key) {
    std::erase_if(Items(), [&](const auto& p) { return p.first == key; });
}

std::string RunSummary::Line() {
    std::string out;
    for (auto& [key, fn] : Items()) {
        std::string value = fn ? fn() : std::string();
        if (!out.empty()) out += ' ';
        out += key + "=" + value;
    }
    return out;
}

void RunSummary::Clear() { Items().clear(); }

}  // namespace engine
