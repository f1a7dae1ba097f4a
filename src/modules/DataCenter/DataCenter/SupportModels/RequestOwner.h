#pragma once
// A requester or delegate target held without keeping it alive. Requests
// compare owners by identity; answers reach a target only while it exists.
// An object with a platform guard is watched through it (the usual form);
// a QObject through QPointer, a shared object through a weak pointer.
#include "platform/foundation/Guard.h"

#include <QObject>
#include <QPointer>

#include <memory>

class RequestOwner {
public:
    RequestOwner() = default;
    RequestOwner(std::nullptr_t) {}
    RequestOwner(QObject* object) : m_identity(object), m_qobject(object), m_kind(object ? Kind::QObj : Kind::None) {}
    RequestOwner(const platform::Guard& guard) : m_identity(guard.ref().key()), m_guard(guard.ref()), m_kind(Kind::Guard) {}
    template <class T>
    RequestOwner(const std::shared_ptr<T>& object)
        : m_identity(object.get()), m_weak(object), m_kind(object ? Kind::Shared : Kind::None)
    {
    }

    // The identity used for comparison (stays set after the object is gone).
    const void* identity() const { return m_identity; }
    bool isSet() const { return m_kind != Kind::None; }
    // Whether the object still exists.
    bool isAlive() const
    {
        switch (m_kind) {
        case Kind::QObj:
            return !m_qobject.isNull();
        case Kind::Shared:
            return !m_weak.expired();
        case Kind::Guard:
            return m_guard.alive();
        case Kind::None:
            break;
        }
        return false;
    }
    bool operator==(const RequestOwner& other) const { return m_identity == other.m_identity; }

private:
    enum class Kind { None, QObj, Shared, Guard };
    const void* m_identity = nullptr;
    QPointer<QObject> m_qobject;
    std::weak_ptr<void> m_weak;
    platform::GuardRef m_guard;
    Kind m_kind = Kind::None;
};
