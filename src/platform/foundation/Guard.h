#pragma once
// The one way to say "this pointer goes empty when its owner is gone".
//
// An object that others may call back holds a `Guard` as a member. Whoever
// keeps a non-owning pointer to it keeps a `GuardRef` (or a `GuardedPtr<T>`,
// a pointer and its ref together). Work posted to another thread or loop is
// bound to a `GuardRef` and dropped, not run, when the owner has gone.
//
// Thread rule: a ref may be copied and tested on any thread, but "alive"
// only means "alive until the owner's thread runs again". Test it on the
// owner's thread (the usual case: work is posted there) before using the
// pointer.
#include <atomic>
#include <memory>

namespace platform {

class GuardRef;

class Guard {
public:
    Guard() : m_token(std::make_shared<Token>()) {}
    // A copied object is a new owner: refs to the original never see it.
    Guard(const Guard&) : Guard() {}
    Guard& operator=(const Guard&) { return *this; }
    ~Guard() = default;

    GuardRef ref() const;
    // Every ref taken so far reads as gone from now on (cancels all work
    // bound to this owner); refs taken later are alive again.
    void invalidate() { m_token = std::make_shared<Token>(); }

private:
    friend class GuardRef;
    struct Token {};
    std::shared_ptr<Token> m_token;
};

class GuardRef {
public:
    GuardRef() = default;
    bool alive() const { return !m_token.expired(); }
    explicit operator bool() const { return alive(); }
    // Refs to one owner (of the same generation) compare equal.
    bool sameOwner(const GuardRef& other) const
    {
        return !m_token.owner_before(other.m_token) && !other.m_token.owner_before(m_token);
    }
    // A key naming the owner, for tables of work grouped by owner; never
    // dereferenced.
    const void* key() const { return m_key; }

private:
    friend class Guard;
    std::weak_ptr<Guard::Token> m_token;
    const void* m_key = nullptr;
};

inline GuardRef Guard::ref() const
{
    GuardRef r;
    r.m_token = m_token;
    r.m_key = m_token.get();
    return r;
}

// A non-owning pointer that reads null once its target's guard is gone.
// `T` exposes its guard through `guard()` (see `Guarded`), or the guard is
// passed explicitly.
template <class T>
class GuardedPtr {
public:
    GuardedPtr() = default;
    GuardedPtr(std::nullptr_t) {}
    template <class U>
    GuardedPtr(U* target) : m_target(target), m_ref(target ? target->guard().ref() : GuardRef())
    {
    }
    GuardedPtr(T* target, GuardRef ref) : m_target(target), m_ref(std::move(ref)) {}

    T* get() const { return m_target && m_ref.alive() ? m_target : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const GuardedPtr& other) const { return get() == other.get(); }
    const GuardRef& ref() const { return m_ref; }

private:
    T* m_target = nullptr;
    GuardRef m_ref;
};

// Base for classes that are held through `GuardedPtr`: gives them a guard.
class Guarded {
public:
    virtual ~Guarded() = default;
    const Guard& guard() const { return m_guard; }

private:
    Guard m_guard;
};

} // namespace platform
