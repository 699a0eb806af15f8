// Handles to objects and components that read as null once their target is destroyed.
#pragma once

#include <cstdint>
#include <utility>

namespace mt {

class Object;

// Shared between an object and every handle to it; freed when the last of them lets go.
struct Life {
    Object* target = nullptr;
    std::uint32_t holders = 0;
};

// Base of everything a handle can point at: game objects and components.
class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    Life* life() const { return life_; }

private:
    Life* life_;
};

namespace detail {
inline void retain(Life* l) {
    if (l) ++l->holders;
}
void release(Life* l);
}  // namespace detail

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : life_(p ? p->life() : nullptr) { detail::retain(life_); }
    Ref(const Ref& o) : life_(o.life_) { detail::retain(life_); }
    Ref(Ref&& o) noexcept : life_(std::exchange(o.life_, nullptr)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& o) : Ref(o.get()) {}
    ~Ref() { detail::release(life_); }

    Ref& operator=(const Ref& o) {
        if (this != &o) {
            detail::retain(o.life_);
            detail::release(life_);
            life_ = o.life_;
        }
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) {
            detail::release(life_);
            life_ = std::exchange(o.life_, nullptr);
        }
        return *this;
    }
    Ref& operator=(T* p) { return *this = Ref(p); }

    T* get() const { return life_ && life_->target ? static_cast<T*>(life_->target) : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    Life* life_ = nullptr;
};

}  // namespace mt
