#pragma once
// Values keyed by object id in a dense list with an open-addressed index beside
// it: finding, adding and dropping one cost the same with ten enemies or a
// thousand. A drop moves the last entry into the gap, so the list has no order.
// The index grows only past its largest size so far; a steady field allocates
// nothing.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

template <class T>
class IdTable {
public:
    struct Item {
        int id = 0;
        T value{};
    };

    T* Find(int id) {
        const int at = Slot(id);
        return at < 0 ? nullptr : &items_[static_cast<size_t>(index_[static_cast<size_t>(at)].item)].value;
    }
    const T* Find(int id) const { return const_cast<IdTable*>(this)->Find(id); }

    // The value for id, a new default one when it had none.
    T& operator[](int id) {
        if (T* v = Find(id)) return *v;
        if ((items_.size() + 1) * 2 > index_.size()) Rebuild(index_.empty() ? 16 : index_.size() * 2);
        else if ((items_.size() + gone_ + 1) * 4 > index_.size() * 3) Rebuild(index_.size());
        Place(id, static_cast<int32_t>(items_.size()));
        items_.push_back(Item{id, T{}});
        return items_.back().value;
    }

    bool Erase(int id) {
        const int at = Slot(id);
        if (at < 0) return false;
        const int32_t item = index_[static_cast<size_t>(at)].item;
        index_[static_cast<size_t>(at)].item = kGone;
        ++gone_;
        const size_t last = items_.size() - 1;
        if (static_cast<size_t>(item) != last) {
            items_[static_cast<size_t>(item)] = std::move(items_[last]);
            index_[static_cast<size_t>(Slot(items_[static_cast<size_t>(item)].id))].item = item;
        }
        items_.pop_back();
        return true;
    }

    void Clear() {
        items_.clear();
        for (Key& k : index_) k.item = kEmpty;
        gone_ = 0;
    }
    size_t Size() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }
    typename std::vector<Item>::iterator begin() { return items_.begin(); }
    typename std::vector<Item>::iterator end() { return items_.end(); }

private:
    static constexpr int32_t kEmpty = -1, kGone = -2;
    struct Key {
        int id = 0;
        int32_t item = kEmpty;
    };
    size_t Home(int id) const { return (static_cast<uint32_t>(id) * 2654435761u) & (index_.size() - 1); }

    int Slot(int id) const {
        if (index_.empty()) return -1;
        for (size_t i = Home(id);; i = (i + 1) & (index_.size() - 1)) {
            const Key& k = index_[i];
            if (k.item == kEmpty) return -1;
            if (k.item >= 0 && k.id == id) return static_cast<int>(i);
        }
    }
    void Place(int id, int32_t item) {
        for (size_t i = Home(id);; i = (i + 1) & (index_.size() - 1))
            if (index_[i].item < 0) {
                if (index_[i].item == kGone) --gone_;
                index_[i] = Key{id, item};
                return;
            }
    }
    // A new capacity, or the same one to sweep the dropped keys.
    void Rebuild(size_t capacity) {
        if (capacity != index_.size()) index_.assign(capacity, Key{});
        else
            for (Key& k : index_) k.item = kEmpty;
        gone_ = 0;
        for (size_t i = 0; i < items_.size(); ++i) Place(items_[i].id, static_cast<int32_t>(i));
    }

    std::vector<Item> items_;
    std::vector<Key> index_;  // a power of two long, at most half full
    size_t gone_ = 0;
};

}  // namespace engine
