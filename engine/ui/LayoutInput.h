#pragma once
// A widget setting that the layout pass reads.
//
// It reads like the plain value it holds; a write that changes it marks its
// widget for the next layout pass (UiLayout lays out only marked subtrees), so
// the pass never has to look for what changed. The owning component passes
// itself in: `LayoutInput<float> fontSize{this, 36};`, and its copy
// constructor hands the copy over the same way (`fontSize(this, other.fontSize)`),
// which is why a plain copy does not compile. Vector settings expose x and y for
// reading; write the whole vector (`rt->sizeDelta = {w, rt->sizeDelta.y}`).
#include <bit>
#include <cstring>
#include <type_traits>

#include "engine/math/Vector.h"

namespace engine {

class Component;

namespace detail {
// Marks the widget that owns the changed setting (UiLayout.cpp).
void LayoutInputChanged(const Component* owner);

template <class T>
bool SameBits(const T& a, const T& b) {
    // Bitwise, as the pass compares: a NaN written again is no change.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace detail

template <class T>
class LayoutInputBase {
public:
    LayoutInputBase(const Component* owner, T value) : value_(value), owner_(owner) {}
    LayoutInputBase(const LayoutInputBase&) = delete;

    operator const T&() const { return value_; }  // NOLINT: reads as the value
    const T& value() const { return value_; }
    void Set(const T& v) {
        if (detail::SameBits(v, value_)) return;
        value_ = v;
        detail::LayoutInputChanged(owner_);
    }

protected:
    T value_;

private:
    const Component* owner_;
};

template <class T>
class LayoutInput : public LayoutInputBase<T> {
public:
    using LayoutInputBase<T>::LayoutInputBase;
    LayoutInput(const Component* owner, const LayoutInput& other) : LayoutInputBase<T>(owner, other.value_) {}
    LayoutInput& operator=(const T& v) {
        this->Set(v);
        return *this;
    }
    LayoutInput& operator=(const LayoutInput& other) { return *this = other.value_; }
    // static_cast<int>(alignment) as on the enum itself.
    template <class U>
        requires(std::is_enum_v<T> && std::is_integral_v<U>)
    explicit operator U() const {
        return static_cast<U>(this->value_);
    }
    template <class U>
    LayoutInput& operator+=(const U& d) { return *this = static_cast<T>(this->value_ + d); }
    template <class U>
    LayoutInput& operator-=(const U& d) { return *this = static_cast<T>(this->value_ - d); }
    template <class U>
    LayoutInput& operator*=(const U& d) { return *this = static_cast<T>(this->value_ * d); }
};

template <>
class LayoutInput<Vector2> : public LayoutInputBase<Vector2> {
public:
    LayoutInput(const Component* owner, Vector2 value) : LayoutInputBase(owner, value) {}
    LayoutInput(const Component* owner, const LayoutInput& other) : LayoutInputBase(owner, other.value_) {}
    LayoutInput& operator=(Vector2 v) {
        Set(v);
        return *this;
    }
    LayoutInput& operator=(const LayoutInput& other) { return *this = other.value_; }
    LayoutInput& operator+=(Vector2 d) { return *this = value_ + d; }
    LayoutInput& operator-=(Vector2 d) { return *this = value_ - d; }
    LayoutInput& operator*=(float s) { return *this = value_ * s; }

    Vector2 operator+(Vector2 o) const { return value_ + o; }
    Vector2 operator-(Vector2 o) const { return value_ - o; }
    Vector2 operator-() const { return -value_; }
    Vector2 operator*(float s) const { return value_ * s; }
    Vector2 operator/(float s) const { return value_ / s; }
    bool operator==(Vector2 o) const { return value_ == o; }
    bool operator==(const LayoutInput& o) const { return value_ == o.value_; }

    const float& x = value_.x;
    const float& y = value_.y;
};

}  // namespace engine
