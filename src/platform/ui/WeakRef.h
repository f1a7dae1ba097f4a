#pragma once
// Non-owning references the kit keeps to delegates, data sources and action
// targets. A reference set with a guard object reads as null once the guard
// is gone, so a callback never reaches an object that no longer exists; one
// set without a guard is the caller's to keep alive. The guard is the
// platform's one guard type (platform::Guard) for objects that are not
// widgets, or the widget itself (a QObject watched through QPointer).
#include "platform/foundation/Guard.h"

#include <QObject>
#include <QPointer>

namespace platform::ui {

// Whether a guard given (or not) is still there.
class LifeGuard {
public:
    LifeGuard() = default;
    explicit LifeGuard(QObject* guard) : m_guarded(guard != nullptr), m_guard(guard) {}
    explicit LifeGuard(platform::GuardRef guard) : m_guarded(true), m_ref(std::move(guard)), m_byRef(true) {}
    bool alive() const { return !m_guarded || (m_byRef ? m_ref.alive() : !m_guard.isNull()); }
    QObject* object() const { return m_guard.data(); }

private:
    bool m_guarded = false;
    QPointer<QObject> m_guard;
    platform::GuardRef m_ref;
    bool m_byRef = false;
};

template <class T>
class WeakRef {
public:
    void set(T* pointer, QObject* guard = nullptr)
    {
        m_pointer = pointer;
        m_guard = LifeGuard(guard);
    }
    void set(T* pointer, platform::GuardRef guard)
    {
        m_pointer = pointer;
        m_guard = LifeGuard(std::move(guard));
    }
    T* get() const { return m_guard.alive() ? m_pointer : nullptr; }

private:
    T* m_pointer = nullptr;
    LifeGuard m_guard;
};

} // namespace platform::ui
