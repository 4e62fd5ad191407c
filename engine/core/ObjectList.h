#pragma once
// The children of one object, or the roots of a scene, in order.
//
// A pool's holder lists thousands of copies and hands them out and takes them back
// all the time: each object keeps its place in the list it sits in, so a leaver is
// found without a search, and it leaves a hole instead of moving every later one.
// Any read closes the holes first (keeping the order), and so does an add once the
// holes are most of the list, so readers never see a hole.
#include <cstddef>
#include <vector>

namespace engine {

class GameObject;

class ObjectList {
public:
    using const_iterator = std::vector<GameObject*>::const_iterator;

    ObjectList() = default;
    // Copy the members (items()) instead: a copy would hand out places in itself.
    ObjectList(const ObjectList&) = delete;
    ObjectList& operator=(const ObjectList&) = delete;

    const std::vector<GameObject*>& items() const {
        if (holes_) Close();
        return items_;
    }
    // Both close the holes: an algorithm may ask for its end first.
    const_iterator begin() const { return items().begin(); }
    const_iterator end() const { return items().end(); }
    GameObject* operator[](size_t i) const { return items()[i]; }
    size_t size() const { return items_.size() - holes_; }
    bool empty() const { return size() == 0; }

    void reserve(size_t n) { items_.reserve(n); }
    void push_back(GameObject* g);
    // Takes g out (false when it is not in the list).
    bool Remove(GameObject* g);
    // Puts g in at index (clamped to the end), the others keeping their order.
    void Insert(GameObject* g, size_t index);
    void clear() {
        items_.clear();
        holes_ = 0;
    }

private:
    void Close() const;
    size_t Find(const GameObject* g) const;  // items_.size() when not in

    mutable std::vector<GameObject*> items_;  // nullptr: a hole
    mutable size_t holes_ = 0;
};

}  // namespace engine
