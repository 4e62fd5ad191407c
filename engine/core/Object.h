#pragma once
// Base of everything that lives in a scene, and the checked reference to it.
//
// A destroyed object reads as missing through every Ref that points at it:
// the object's life token flips when the deferred destroy runs, and a Ref
// compares equal to nullptr from then on. Game code keeps Refs, never raw
// pointers, to anything that can be destroyed while it still holds it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

struct LifeToken {
    bool alive = true;
};

class Object {
public:
    Object();
    Object(const Object& other);  // a copy is a new object with a new id
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    int GetInstanceID() const { return id_; }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    bool IsAlive() const { return token_->alive; }
    const std::shared_ptr<LifeToken>& LifeTokenPtr() const { return token_; }

protected:
    void MarkDead() { token_->alive = false; }

private:
    friend class World;
    int id_;
    std::string name_;
    std::shared_ptr<LifeToken> token_;
};

namespace detail {
#ifndef NDEBUG
// While Instantiate copies a tree (debug builds), every Ref made tells the copy's check
// where it lives, so the check can find the ones OnCloned left pointing at the template.
class CloneCheck;
inline constinit thread_local CloneCheck* cloneInProgress = nullptr;
void WatchRef(const void* hold);
void UnwatchRef(const void* hold);
// Where a component's copy lives and how large its class is, so a Ref can be placed in it.
void NoteCopiedComponent(const void* copy, size_t size);
#endif

// A Ref's life token; the part of every Ref that the clone check reads, whatever T is.
class RefHold {
public:
#ifndef NDEBUG
    RefHold() noexcept { Watch(); }
    explicit RefHold(std::shared_ptr<LifeToken> token) noexcept : token_(std::move(token)) { Watch(); }
    RefHold(const RefHold& other) noexcept : token_(other.token_) { Watch(); }
    RefHold(RefHold&& other) noexcept : token_(std::move(other.token_)) { Watch(); }
    RefHold& operator=(const RefHold&) = default;
    RefHold& operator=(RefHold&&) = default;
    ~RefHold() {
        if (cloneInProgress) UnwatchRef(this);
    }
#else
    RefHold() = default;
    explicit RefHold(std::shared_ptr<LifeToken> token) noexcept : token_(std::move(token)) {}
#endif
    const std::shared_ptr<LifeToken>& token() const { return token_; }

protected:
    std::shared_ptr<LifeToken> token_;

private:
#ifndef NDEBUG
    void Watch() {
        if (cloneInProgress) WatchRef(this);
    }
#endif
};
}  // namespace detail

// Weak, checked reference. get() gives nullptr once the object is destroyed.
template <class T>
class Ref : public detail::RefHold {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT
    Ref(T* p) : RefHold(p ? p->LifeTokenPtr() : nullptr), ptr_(p) {}  // NOLINT
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : RefHold(other.get() ? other.token() : nullptr), ptr_(other.get()) {}  // NOLINT

    T* get() const { return token_ && token_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    template <class U>
    bool operator==(const Ref<U>& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() {
        ptr_ = nullptr;
        token_.reset();
    }

private:
    T* ptr_ = nullptr;
};

// Checked downcast of a live reference.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& r) {
    return Ref<T>(dynamic_cast<T*>(r.get()));
}

}  // namespace engine
