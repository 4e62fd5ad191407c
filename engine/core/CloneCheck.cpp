/*
 * Ties each watched address to the component copy being made or remapped at that moment, then
 * reports those whose life token belongs to an object of the original tree. Active checks form a
 * stack linked by outer_, with cloneInProgress at the top. The free functions forward to that top
 * check without testing it, so they may be called only while one exists. Report needs the copy and
 * remap passes finished first.
 */
#include "engine/core/CloneCheck.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Built on first use, so a static initialiser in another source file can already replace it.
CloneCheckReport& Reporter() {
    static CloneCheckReport report = [](std::string_view message) { Log::Error(message); };
    return report;
}

}  // namespace

CloneCheckReport SetCloneCheckReport(CloneCheckReport report) {
    return std::exchange(Reporter(), std::move(report));
}

#ifndef NDEBUG
namespace detail {
namespace {

// "Root/Child/Leaf", from the copied tree's root down.
std::string PathInTree(const GameObject* object, const GameObject* root) {
    std::string path = object->name();
    // Climbs from the leaf, prepending names: "Leaf", "Child/Leaf", "Root/Child/Leaf". An object
    // outside the root's tree stops at its own topmost parent.
    while (object != root) {
        const Transform* parent = object->transform().parent();
        if (!parent) break;
        object = parent->gameObject();
        path = object->name() + "/" + path;
    }
    return path;
}

std::string Describe(const Object* object, const GameObject* root) {
    if (const auto* c = dynamic_cast<const Component*>(object))
        return c->TypeName() + " on '" + PathInTree(c->gameObject(), root) + "'";
    if (const auto* g = dynamic_cast<const GameObject*>(object)) return "'" + PathInTree(g, root) + "'";
    return "'" + object->name() + "'";
}

}  // namespace

void WatchRef(const void* hold) { cloneInProgress->Watch(hold); }
void UnwatchRef(const void* hold) { cloneInProgress->Unwatch(hold); }
void NoteCopiedComponent(const void* copy, size_t size) { cloneInProgress->NoteCopy(copy, size); }

// Checks must end in reverse order of construction, since the destructor puts outer_ back on top.
CloneCheck::CloneCheck(const GameObject* original) : outer_(cloneInProgress), original_(original) {
    cloneInProgress = this;
}

CloneCheck::~CloneCheck() { cloneInProgress = outer_; }

void CloneCheck::BeginCopy(const Component* source) {
    // Owners are referred to by index because this vector can reallocate as more copies are added.
    owners_.push_back({source});
    current_ = static_cast<int>(owners_.size()) - 1;
}

void CloneCheck::EndCopy(const Component* copy) {
    if (copy && current_ >= 0) ownerOfCopy_[copy] = current_;
    current_ = -1;
}

void CloneCheck::BeginRemap(const Component* copy) {
    auto it = ownerOfCopy_.find(copy);
    // A copy that EndCopy never recorded gets -1, which makes Watch ignore its Refs.
    current_ = it == ownerOfCopy_.end() ? -1 : it->second;
}

void CloneCheck::Watch(const void* hold) {
    if (current_ >= 0) watched_[hold] = current_;
}

// An inner Instantiate (one run from a copy constructor or OnCloned) may free Refs the
// outer one watches: every check on the thread forgets them.
void CloneCheck::Unwatch(const void* hold) {
    for (CloneCheck* check = this; check; check = check->outer_) check->watched_.erase(hold);
}

void CloneCheck::NoteCopy(const void* copy, size_t size) {
    if (current_ < 0) return;
    owners_[current_].copy = copy;
    owners_[current_].size = size;
}

void CloneCheck::Report(const CloneMap& map) const {
    // Keyed by life token, so a Ref is matched by comparing tokens, without touching its target.
    std::unordered_map<const LifeToken*, const Object*> originals;
    for (const auto& entry : map.slots_)
        if (entry.original) originals.emplace(entry.original->LifeTokenPtr().get(), entry.original);

    struct Finding {
        int owner;
        ptrdiff_t offset;  // -1: in a container the copy holds
        std::string target;
        bool operator<(const Finding& o) const {
            return std::tie(owner, offset, target) < std::tie(o.owner, o.offset, o.target);
        }
    };
    std::vector<Finding> findings;
    for (const auto& [hold, owner] : watched_) {
        // The cast back from void* is valid only if Watch was given the address of the RefHold
        // itself.
        auto it = originals.find(static_cast<const RefHold*>(hold)->token().get());
        if (it == originals.end()) continue;
        const Owner& o = owners_[owner];
        const auto* at = static_cast<const char*>(hold);
        const auto* base = static_cast<const char*>(o.copy);
        // With a copy at 1000 of size 200, a hold at 1048 is a member at +48, while one at 1200
        // lies outside and gets -1. If NoteCopy never ran, base is null and every hold counts as
        // outside.
        const bool inside = base && at >= base && at < base + o.size;
        findings.push_back({owner, inside ? at - base : -1, Describe(it->second, original_)});
    }
    // The map's order is arbitrary; sorting makes the output steady and puts equal findings side
    // by side. Three container Refs to one target share offset -1, so they become one message with
    // "(3 references)".
    std::sort(findings.begin(), findings.end());
    for (size_t i = 0; i < findings.size();) {
        size_t same = i + 1;
        while (same < findings.size() && !(findings[i] < findings[same])) ++same;
        const Finding& f = findings[i];
        const Component* source = owners_[f.owner].source;
        std::string where = f.offset >= 0 ? "its member at +" + std::to_string(f.offset) : "a container it holds";
        if (same - i > 1) where += " (" + std::to_string(same - i) + " references)";
        Reporter()("Instantiate '" + original_->name() + "': the copy of " + Describe(source, original_) + " keeps " +
                   where + " pointing at the original's " + f.target + "; map it in OnCloned");
        i = same;
    }
}

}  // namespace detail
#endif

}  // namespace engine
