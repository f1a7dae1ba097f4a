#pragma once
// The two singleton forms every manager and facade of the client uses.
//
// Guarded form (GuardedSingleton<T>): one instance per class, created on first
// use under a recursive lock owned by the class and kept for the process.
//  - The class makes its constructor and destructor private and befriends
//    GuardedSingleton<T>, so no second instance can be made and no owner can
//    destroy the shared one. Constructing a guarded class any other way (for
//    example through a public constructor) is a programming error and throws
//    std::logic_error.
//  - The instance is published in M9_SINGLETON_INSTANCE before the class's
//    constructor body runs, so code run by that constructor that asks the
//    accessor again (on the same thread) gets the instance under construction.
//    Other threads wait on the lock until the constructor has finished: the
//    lock-free fast path reads a second static that is only set once the
//    instance is complete.
//  - autoreleaseSingleton() makes the class forget its instance; the old one
//    stays alive (references to it remain valid) until the reset below, and
//    the next accessor call creates a new one.
//  - Each class may add its own accessor name (sharedCenter, sharedManager, ...)
//    that returns sharedInstance().
//
// Plain form (PlainSingleton<T>): created on first use under the class's lock
// and handed out as a shared pointer; releaseInstance() drops the class's
// reference, so the next sharedInstance() creates a new instance. Callers ask
// for it each time and never keep it; one that is still using it when it is
// released keeps it alive until it lets go.
//
// For tests, both forms destroy their instance with the service stage of the
// program's shutdown order (platform/foundation/Shutdown.h), which the tests
// run after each test, so that every test meets a fresh installation: later
// instances go first, and observers and timers of the old ones go with them.
//
//     class DataCenter : public m9::GuardedSingleton<DataCenter> {
//         friend class m9::GuardedSingleton<DataCenter>;
//         DataCenter();
//         ~DataCenter() = default;
//     public:
//         static DataCenter& sharedCenter() { return sharedInstance(); }
//     };
#include "platform/foundation/Shutdown.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

namespace m9 {

template <class T>
class GuardedSingleton {
public:
    // The one instance, created on first use.
    static T& sharedInstance()
    {
        if (T* ready = s_ready.load(std::memory_order_acquire))
            return *ready;
        std::lock_guard lock(s_mutex);
        if (T* ready = s_ready.load(std::memory_order_acquire))
            return *ready;
        // Only the thread holding the lock can see an instance under
        // construction here: it is this thread, re-entering from the constructor.
        if (M9_SINGLETON_INSTANCE)
            return *M9_SINGLETON_INSTANCE;
        registerReset();
        s_constructing = true;
        // The instance is published before T's constructor runs, so the
        // address comes from the storage itself: casting the base's `this`
        // down to a T whose construction has not begun is undefined.
        // Allocated as `new T` would, so that `delete` frees it.
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        void* storage = ::operator new(sizeof(T));
        M9_SINGLETON_INSTANCE = static_cast<T*>(storage);
        T* created = nullptr;
        try {
            created = new (storage) T();
        } catch (...) {
            M9_SINGLETON_INSTANCE = nullptr;
            ::operator delete(storage);
            s_constructing = false;
            throw;
        }
        s_constructing = false;
        s_ready.store(created, std::memory_order_release);
        return *created;
    }

    // Whether an instance exists now (complete or under construction).
    static bool hasInstance()
    {
        std::lock_guard lock(s_mutex);
        return M9_SINGLETON_INSTANCE != nullptr;
    }

    // Forgets the instance; it stays alive for the process, but the next
    // sharedInstance() creates a new one.
    static void autoreleaseSingleton()
    {
        std::lock_guard lock(s_mutex);
        if (!M9_SINGLETON_INSTANCE)
            return;
        retired().push_back(M9_SINGLETON_INSTANCE);
        M9_SINGLETON_INSTANCE = nullptr;
        s_ready.store(nullptr, std::memory_order_release);
    }

    // Forgets and destroys the instance and those autoreleaseSingleton() kept
    // alive, latest first (the reset between tests); the next
    // sharedInstance() creates a new one.
    static void destroyForReset()
    {
        std::vector<T*> old;
        {
            std::lock_guard lock(s_mutex);
            if (s_constructing)
                return;
            old.swap(retired());
            if (M9_SINGLETON_INSTANCE)
                old.push_back(M9_SINGLETON_INSTANCE);
            M9_SINGLETON_INSTANCE = nullptr;
            s_ready.store(nullptr, std::memory_order_release);
        }
        for (auto it = old.rbegin(); it != old.rend(); ++it)
            delete *it;
    }

    GuardedSingleton(const GuardedSingleton&) = delete;
    GuardedSingleton& operator=(const GuardedSingleton&) = delete;

protected:
    GuardedSingleton()
    {
        // Runs under s_mutex when reached through sharedInstance().
        // This base lies inside the storage the accessor published.
        const auto self = reinterpret_cast<std::uintptr_t>(this);
        const auto storage = reinterpret_cast<std::uintptr_t>(M9_SINGLETON_INSTANCE);
        if (!s_constructing || !storage || self < storage || self >= storage + sizeof(T))
            throw std::logic_error("a guarded singleton is made only by its accessor");
    }
    ~GuardedSingleton() = default;

private:
    static void registerReset()
    {
        static const bool registered = [] {
            platform::shutdown::addStep(platform::shutdown::Services, "singleton", [] { destroyForReset(); });
            return true;
        }();
        (void)registered;
    }

    static std::vector<T*>& retired()
    {
        static std::vector<T*> list; // instances forgotten by autoreleaseSingleton(), kept alive
        return list;
    }

    static inline T* M9_SINGLETON_INSTANCE = nullptr; // set at construction, guarded by s_mutex
    static inline std::atomic<T*> s_ready{nullptr};    // set once construction has finished
    static inline bool s_constructing = false;         // guarded by s_mutex
    static inline std::recursive_mutex s_mutex;
};

template <class T>
class PlainSingleton {
public:
    // The instance, created on first use.
    static std::shared_ptr<T> sharedInstance()
    {
        std::lock_guard lock(s_mutex);
        if (!s_instance) {
            static const bool registered = [] {
                platform::shutdown::addStep(platform::shutdown::Services, "singleton", [] { releaseInstance(); });
                return true;
            }();
            (void)registered;
            s_instance = std::shared_ptr<T>(new T(), [](T* p) { delete p; });
        }
        return s_instance;
    }

    // Drops the class's reference; nothing happens when there is no instance.
    static void releaseInstance()
    {
        std::shared_ptr<T> old;
        {
            std::lock_guard lock(s_mutex);
            old.swap(s_instance);
        }
        // `old` is destroyed here, outside the lock, unless a caller still holds it.
    }

    static bool hasInstance()
    {
        std::lock_guard lock(s_mutex);
        return s_instance != nullptr;
    }

protected:
    PlainSingleton() = default;
    ~PlainSingleton() = default;

private:
    static inline std::shared_ptr<T> s_instance;
    static inline std::recursive_mutex s_mutex;
};

} // namespace m9
