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
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

template <class T>
class Registry {
public:
    static const std::vector<T*>& Items() { return List(); }
    static size_t Count() { return List().size(); }

    static void Join(T* c) {
        auto& list = List();
        auto at = std::lower_bound(list.begin(), list.end(), c, Before);
        if (at != list.end() && *at == c) return;
        list.insert(at, c);
    }
    static void Leave(T* c) {
        auto& list = List();
        auto at = std::lower_bound(list.begin(), list.end(), c, Before);
        if (at != list.end() && *at == c) list.erase(at);
    }

    // Fills out (keeping its capacity) with checked references to every member.
    static void Snapshot(std::vector<Ref<T>>& out) {
        out.clear();
        for (T* c : List()) out.emplace_back(c);
    }

private:
    static std::vector<T*>& List() {
        static std::vector<T*> list;
        return list;
    }
    // Object ids grow with creation and component ids with their place on the object.
    static bool Before(const T* a, const T* b) {
        const int ga = a->gameObject()->GetInstanceID(), gb = b->gameObject()->GetInstanceID();
        return ga != gb ? ga < gb : a->GetInstanceID() < b->GetInstanceID();
    }
};

}  // namespace engine
