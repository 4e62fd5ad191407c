#pragma once
// The enabled components of one kind, so a per-frame pass visits the few that
// exist instead of scanning every object.
//
// A component joins when it is enabled on an active object and leaves when it is
// disabled or destroyed (the class calls Join/Leave from SetRegistered). The list
// keeps world order: the order a scan of every object would meet them (objects by
// creation, then each object's components in order), so passes over it behave
// exactly like the scans they replace.
//
// Members may be destroyed by what a pass calls: walk a copy (Snapshot) of Refs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

template <class T>
class Registry {
public:
    static const std::vector<T*>& Items() { return L().items; }
    static size_t Count() { return L().items.size(); }

    static void Join(T* c) {
        auto& l = L();
        const uint64_t key = KeyOf(c);
        auto at = std::lower_bound(l.keys.begin(), l.keys.end(), key);
        const size_t i = static_cast<size_t>(at - l.keys.begin());
        if (at != l.keys.end() && *at == key) return;
        l.keys.insert(at, key);
        l.items.insert(l.items.begin() + static_cast<std::ptrdiff_t>(i), c);
    }
    static void Leave(T* c) {
        auto& l = L();
        auto at = std::lower_bound(l.keys.begin(), l.keys.end(), KeyOf(c));
        const size_t i = static_cast<size_t>(at - l.keys.begin());
        if (at == l.keys.end() || l.items[i] != c) return;
        l.keys.erase(at);
        l.items.erase(l.items.begin() + static_cast<std::ptrdiff_t>(i));
    }

    // Fills out (keeping its capacity) with checked references to every member.
    static void Snapshot(std::vector<Ref<T>>& out) {
        out.clear();
        for (T* c : L().items) out.emplace_back(c);
    }

private:
    // The members with their order keys beside them, so finding a place reads
    // no member.
    struct Lists {
        std::vector<uint64_t> keys;
        std::vector<T*> items;
    };
    static Lists& L() {
        static Lists lists;
        return lists;
    }
    // Object ids grow with creation and component ids with their place on the object.
    static uint64_t KeyOf(const T* c) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(c->gameObject()->GetInstanceID())) << 32) |
               static_cast<uint32_t>(c->GetInstanceID());
    }
};

}  // namespace engine
