#pragma once
// Typed events with RAII subscriptions.
//
// Subscribing, unsubscribing and raising during a dispatch are all safe: a
// dispatch calls the listeners present when it began that are still
// subscribed when their turn comes. Copying an event (or a Subscription)
// gives an empty one, so components holding them stay copyable for cloning.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/BlockPool.h"

namespace engine {

class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> unsubscribe) : unsubscribe_(std::move(unsubscribe)) {}
    Subscription(const Subscription&) {}
    Subscription& operator=(const Subscription& other) {
        if (this != &other) Reset();
        return *this;
    }
    Subscription(Subscription&& other) noexcept { Take(other); }
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            Take(other);
        }
        return *this;
    }
    ~Subscription() { Reset(); }

    void Reset() {
        if (unsubscribe_) std::exchange(unsubscribe_, nullptr)();
        if (remove_) {
            auto remove = std::exchange(remove_, nullptr);
            if (auto owner = owner_.lock()) remove(owner.get(), id_);
            owner_.reset();
        }
    }
    bool Active() const { return static_cast<bool>(unsubscribe_) || remove_ != nullptr; }

private:
    template <class...>
    friend class Event;
    // An event's own subscription: its listener list and the listener's id, with
    // no closure to allocate (enemies subscribe on every spawn).
    Subscription(std::weak_ptr<void> owner, uint64_t id, void (*remove)(void*, uint64_t))
        : owner_(std::move(owner)), id_(id), remove_(remove) {}
    void Take(Subscription& other) noexcept {
        unsubscribe_ = std::exchange(other.unsubscribe_, nullptr);
        owner_ = std::move(other.owner_);
        other.owner_.reset();
        id_ = other.id_;
        remove_ = std::exchange(other.remove_, nullptr);
    }

    std::function<void()> unsubscribe_;
    std::weak_ptr<void> owner_;
    uint64_t id_ = 0;
    void (*remove_)(void*, uint64_t) = nullptr;
};

// Several subscriptions dropped together (OnDisable).
class SubscriptionSet {
public:
    void Add(Subscription s) { subs_.push_back(std::move(s)); }
    SubscriptionSet& operator+=(Subscription s) {
        Add(std::move(s));
        return *this;
    }
    void Clear() { subs_.clear(); }
    size_t Size() const { return subs_.size(); }

private:
    std::vector<Subscription> subs_;
};

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() : impl_(std::make_shared<Impl>()) {}
    Event(const Event&) : impl_(std::make_shared<Impl>()) {}
    Event& operator=(const Event&) { return *this; }

    [[nodiscard]] Subscription Subscribe(Handler handler) {
        auto id = impl_->nextId++;
        // Room for a few at once: an enemy's death is heard by its spawner, its archers' aim
        // and the odd pet.
        if (impl_->slots.capacity() == 0) impl_->slots.reserve(kFirstRoom);
        impl_->slots.push_back({id, std::move(handler), true});
        return Subscription(std::weak_ptr<void>(impl_), id,
                            [](void* impl, uint64_t which) { static_cast<Impl*>(impl)->Remove(which); });
    }

    void Raise(Args... args) const {
        auto impl = impl_;  // keep alive if a listener drops the owner
        size_t count = impl->slots.size();
        ++impl->depth;
        for (size_t i = 0; i < count && i < impl->slots.size(); ++i) {
            if (!impl->slots[i].alive) continue;
            // Copy: the handler may unsubscribe itself while it runs.
            Handler h = impl->slots[i].fn;
            h(args...);
        }
        if (--impl->depth == 0 && impl->dirty) impl->Compact();
    }

    void Clear() {
        for (auto& s : impl_->slots) s.alive = false;
        impl_->dirty = true;
        if (impl_->depth == 0) impl_->Compact();
    }

    size_t ListenerCount() const {
        size_t n = 0;
        for (auto& s : impl_->slots) n += s.alive ? 1 : 0;
        return n;
    }

private:
    struct Slot {
        uint64_t id;
        Handler fn;
        bool alive;
    };
    static constexpr size_t kFirstRoom = 4;
    struct Impl {
        // In subscription order, so by id: a leaver is found by halving, and the dead
        // are swept once they are a quarter of the list (a crowd of listeners that
        // come and go every step would otherwise pay for the whole list each time).
        // The storage comes from the block pool, and the first room goes back to it when
        // the list empties: an enemy's list empties as it leaves the field, and a pooled
        // copy that subscribes for the first time takes a left one's room, not the heap's.
        // A list that had to grow is a crowded one's and stays.
        std::vector<Slot, blockpool::Allocator<Slot>> slots;
        uint64_t nextId = 1;
        int depth = 0;
        bool dirty = false;
        size_t dead = 0;
        void Remove(uint64_t id) {
            auto it = std::lower_bound(slots.begin(), slots.end(), id,
                                       [](const Slot& s, uint64_t v) { return s.id < v; });
            if (it == slots.end() || it->id != id || !it->alive) return;
            it->alive = false;
            // Outside a dispatch the closure goes now, as an erase would have dropped it.
            if (depth == 0) it->fn = nullptr;
            ++dead;
            dirty = true;
            if (depth == 0 && dead * 4 > slots.size()) Compact();
        }
        void Compact() {
            std::erase_if(slots, [](const Slot& s) { return !s.alive; });
            if (slots.empty() && slots.capacity() <= kFirstRoom) decltype(slots)().swap(slots);
            dead = 0;
            dirty = false;
        }
    };
    std::shared_ptr<Impl> impl_;
};

}  // namespace engine
