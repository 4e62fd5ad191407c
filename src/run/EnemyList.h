#pragma once
// The run's enemies in the order they joined. A leaver's place becomes a hole
// (a null entry) found through an index by object id, so dropping one costs the
// same with ten enemies or a thousand; the next walk (begin, front, []) closes
// the holes in one pass, keeping the order its readers rely on. size() counts
// the enemies without closing anything.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/IdTable.h"
#include "engine/core/Object.h"

class EnemyList {
public:
    using Entry = engine::Ref<engine::GameObject>;
    using iterator = std::vector<Entry>::iterator;
    using const_iterator = std::vector<Entry>::const_iterator;

    iterator begin() {
        Close();
        return items_.begin();
    }
    iterator end() { return items_.end(); }
    const_iterator begin() const {
        Close();
        return items_.begin();
    }
    const_iterator end() const { return items_.end(); }
    size_t size() const { return items_.size() - holes_; }
    bool empty() const { return size() == 0; }
    Entry& operator[](size_t i) {
        Close();
        return items_[i];
    }
    const Entry& operator[](size_t i) const {
        Close();
        return items_[i];
    }
    Entry& front() { return (*this)[0]; }
    const Entry& front() const { return (*this)[0]; }

    // Whether the live object holds a place.
    bool Contains(const engine::GameObject* object) const { return PlaceOf(object) >= 0; }
    void Add(engine::GameObject* object) {
        if (!object) return;
        // Full: the holes make room before the list grows, so it is never longer than
        // the most enemies it held at once.
        if (items_.size() == items_.capacity()) Close();
        places_[object->GetInstanceID()] = static_cast<uint32_t>(items_.size());
        items_.emplace_back(object);
        ids_.push_back(object->GetInstanceID());
    }
    // Drops the live object's place; false when it holds none.
    bool Remove(const engine::GameObject* object) {
        const int at = PlaceOf(object);
        if (at < 0) return false;
        items_[static_cast<size_t>(at)].reset();
        ids_[static_cast<size_t>(at)] = 0;
        places_.Erase(object->GetInstanceID());
        if (holes_++ == 0 || static_cast<size_t>(at) < firstHole_) firstHole_ = static_cast<size_t>(at);
        return true;
    }
    // Hands every entry over in order and empties the list.
    std::vector<Entry> TakeAll() {
        Close();
        std::vector<Entry> out;
        out.swap(items_);
        ids_.clear();
        places_.Clear();
        return out;
    }
    void clear() {
        items_.clear();
        ids_.clear();
        places_.Clear();
        holes_ = 0;
    }

private:
    int PlaceOf(const engine::GameObject* object) const {
        if (!object || !object->LifeTokenPtr()->alive) return -1;
        const uint32_t* at = places_.Find(object->GetInstanceID());
        if (!at || *at >= items_.size() || items_[*at].get() != object) return -1;
        return static_cast<int>(*at);
    }
    // From the first hole on; the ids beside the entries tell holes (0) and find each
    // moved entry's place without reading its object.
    void Close() const {
        if (holes_ == 0) return;
        size_t kept = firstHole_;
        for (size_t i = firstHole_; i < items_.size(); ++i) {
            const int id = ids_[i];
            if (id == 0) continue;  // a hole (an entry whose object died stays)
            items_[kept] = std::move(items_[i]);
            ids_[kept] = id;
            if (uint32_t* at = places_.Find(id); at && *at == i) *at = static_cast<uint32_t>(kept);
            ++kept;
        }
        items_.resize(kept);
        ids_.resize(kept);
        holes_ = 0;
    }

    mutable std::vector<Entry> items_;
    mutable std::vector<int> ids_;  // each entry's object id, 0 for a hole
    mutable engine::IdTable<uint32_t> places_;
    mutable size_t holes_ = 0, firstHole_ = 0;
};
