#pragma once
// Typed events with RAII subscriptions.
//
// Subscribing, unsubscribing and raising during a dispatch are all safe: a
// dispatch calls the listeners present when it began that are still
// subscribed when their turn comes. Copying an event (or a Subscription)
// gives an empty one, so components holding them stay copyable for cloning.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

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
    Subscription(Subscription&& other) noexcept : unsubscribe_(std::exchange(other.unsubscribe_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            unsubscribe_ = std::exchange(other.unsubscribe_, nullptr);
        }
        return *this;
    }
    ~Subscription() { Reset(); }

    void Reset() {
        if (unsubscribe_) std::exchange(unsubscribe_, nullptr)();
    }
    bool Active() const { return static_cast<bool>(unsubscribe_); }

private:
    std::function<void()> unsubscribe_;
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
        impl_->slots.push_back({id, std::move(handler), true});
        std::weak_ptr<Impl> weak = impl_;
        return Subscription([weak, id] {
            if (auto impl = weak.lock()) impl->Remove(id);
        });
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
    struct Impl {
        std::vector<Slot> slots;
        uint64_t nextId = 1;
        int depth = 0;
        bool dirty = false;
        void Remove(uint64_t id) {
            for (auto& s : slots)
                if (s.id == id) s.alive = false;
            dirty = true;
            if (depth == 0) Compact();
        }
        void Compact() {
            std::erase_if(slots, [](const Slot& s) { return !s.alive; });
            dirty = false;
        }
    };
    std::shared_ptr<Impl> impl_;
};

}  // namespace engine
