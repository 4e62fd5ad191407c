#pragma once
// Debug builds check every Instantiate: once the copies' OnCloned calls have run, a Ref
// made while copying (a member, or one in a container the copy holds) that still points
// at an object of the original's own tree is reported, naming the component, its object
// and where the Ref sits. Such a Ref is a reference OnCloned forgot to map: the copy would
// act on the template. Raw pointers are not seen; components keep Refs to their own tree.
// Release builds compile the check out.
#include <cstddef>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class CloneMap;
class Component;
class GameObject;

// Where the findings go (Log::Error unless replaced; the test runner also fails the test).
// Returns the report it replaces.
using CloneCheckReport = std::function<void(std::string_view)>;
CloneCheckReport SetCloneCheckReport(CloneCheckReport report);

namespace detail {

#ifndef NDEBUG
// One Instantiate's check: active from construction to destruction on this thread.
class CloneCheck {
public:
    explicit CloneCheck(const GameObject* original);
    ~CloneCheck();
    CloneCheck(const CloneCheck&) = delete;
    CloneCheck& operator=(const CloneCheck&) = delete;

    // Refs made between these belong to the copy of `source` (null when it cannot be copied).
    void BeginCopy(const Component* source);
    void EndCopy(const Component* copy);
    // Refs made while a copy's OnCloned runs belong to that copy.
    void BeginRemap(const Component* copy);
    void EndRemap() { current_ = -1; }
    // Reports every watched Ref that still points at a key of the map.
    void Report(const CloneMap& map) const;

    void Watch(const void* hold);
    void Unwatch(const void* hold);
    void NoteCopy(const void* copy, size_t size);

private:
    struct Owner {
        const Component* source;
        const void* copy = nullptr;
        size_t size = 0;
    };
    CloneCheck* outer_;
    const GameObject* original_;
    std::vector<Owner> owners_;
    std::unordered_map<const Component*, int> ownerOfCopy_;
    std::unordered_map<const void*, int> watched_;
    int current_ = -1;
};
#else
class CloneCheck {
public:
    explicit CloneCheck(const GameObject*) {}
    void BeginCopy(const Component*) {}
    void EndCopy(const Component*) {}
    void BeginRemap(const Component*) {}
    void EndRemap() {}
    void Report(const CloneMap&) const {}
};
#endif

}  // namespace detail
}  // namespace engine
