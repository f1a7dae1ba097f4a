#pragma once
// A non-owning entry of an observer list, and the list built on it.
//
// M9ObserverWrapper holds an observer without keeping it alive. An observer
// must take itself out of every list before it is destroyed; as a safety net,
// an observer that carries the platform's guard (platform::Guarded) is
// watched through it, one that is a QObject (a view) through QPointer, and
// its entry reads as null once it is gone, so a late notification never
// reaches it.
//
// ObserverList keeps the wrappers in the order observers were added, under its
// own lock: adding ignores null and an observer already present (compared by
// identity), removing takes out every entry of the observer.
#include "platform/foundation/Guard.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

namespace m9 {

template <class T>
class M9ObserverWrapper {
public:
    explicit M9ObserverWrapper(T* observer = nullptr) { setObserver(observer); }

    static std::shared_ptr<M9ObserverWrapper> wrapObserver(T* observer)
    {
        return std::make_shared<M9ObserverWrapper>(observer);
    }

    T* observer() const
    {
        if (m_watched && !m_guard && !m_ref.alive())
            return nullptr;
        return m_observer;
    }

    void setObserver(T* observer)
    {
        m_observer = observer;
        m_guard = nullptr;
        m_ref = {};
        m_watched = false;
        if constexpr (std::is_base_of_v<platform::Guarded, T>) {
            if (observer) {
                m_ref = observer->guard().ref();
                m_watched = true;
            }
        } else if constexpr (std::is_base_of_v<QObject, T>) {
            m_guard = observer;
            m_watched = observer != nullptr;
        } else if constexpr (std::is_polymorphic_v<T>) {
            if (auto* guarded = dynamic_cast<const platform::Guarded*>(observer)) {
                m_ref = guarded->guard().ref();
                m_watched = true;
            } else if (auto* object = dynamic_cast<QObject*>(observer)) {
                m_guard = object;
                m_watched = true;
            }
        }
    }

private:
    T* m_observer = nullptr;
    QPointer<QObject> m_guard;
    platform::GuardRef m_ref;
    bool m_watched = false;
};

template <class T>
class ObserverList {
public:
    // Answers whether the observer was added.
    bool addObserver(T* observer)
    {
        if (!observer)
            return false;
        std::lock_guard lock(m_mutex);
        for (const auto& entry : m_entries)
            if (entry.observer() == observer)
                return false;
        m_entries.emplace_back(observer);
        return true;
    }

    void removeObserver(T* observer)
    {
        if (!observer)
            return;
        std::lock_guard lock(m_mutex);
        std::erase_if(m_entries, [&](const M9ObserverWrapper<T>& e) { return e.observer() == observer; });
    }

    bool containsObserver(T* observer) const
    {
        std::lock_guard lock(m_mutex);
        for (const auto& entry : m_entries)
            if (entry.observer() == observer)
                return observer != nullptr;
        return false;
    }

    // The live observers in the order they were added; a copy, so observers
    // may add or remove themselves while the caller walks it.
    std::vector<T*> observers() const
    {
        std::lock_guard lock(m_mutex);
        std::vector<T*> out;
        out.reserve(m_entries.size());
        for (const auto& entry : m_entries)
            if (T* o = entry.observer())
                out.push_back(o);
        return out;
    }

    int count() const { return int(observers().size()); }

private:
    mutable std::mutex m_mutex;
    std::vector<M9ObserverWrapper<T>> m_entries;
};

} // namespace m9
