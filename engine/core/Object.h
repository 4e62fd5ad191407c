#pragma once
// Base of everything that lives in a scene, and the checked reference to it.
//
// A destroyed object reads as missing through every Ref that points at it:
// the object's life token flips when the deferred destroy runs, and a Ref
// compares equal to nullptr from then on. Game code keeps Refs, never raw
// pointers, to anything that can be destroyed while it still holds it.
#include <cstdint>
#include <memory>
#include <string>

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

// Weak, checked reference. get() gives nullptr once the object is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT
    Ref(T* p) : ptr_(p), token_(p ? p->LifeTokenPtr() : nullptr) {}  // NOLINT
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.get()), token_(ptr_ ? other.token() : nullptr) {}  // NOLINT

    T* get() const { return token_ && token_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    template <class U>
    bool operator==(const Ref<U>& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { ptr_ = nullptr; token_.reset(); }
    const std::shared_ptr<LifeToken>& token() const { return token_; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> token_;
};

// Checked downcast of a live reference.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& r) {
    return Ref<T>(dynamic_cast<T*>(r.get()));
}

}  // namespace engine
