#pragma once
// The services root: the one object that holds every service one module
// reaches in another. A slot is named by its interface type; it holds a
// shared pointer to the installed implementation, or nothing, and nothing
// means the interface's neutral default: an instance of the interface itself
// (its operations do nothing or answer "none"), or what its static
// `makeDefault()` makes when it has one. The default is made on first use
// and kept like an installed service.
//
// The program installs its services in one block at the start of main; a
// test installs doubles through the same root. Every slot is emptied at the
// `Services` stage of shutdown (after each test), so a test starts from the
// neutral defaults.
//
//     platform::service<QMPlayerTracking>()->videoPlayerStateVV();
//     platform::Services::root().install<QMPlayerTracking>(std::make_shared<Tracker>());
//
// Thread rule: installing, resetting and reading may happen on any thread
// (the slots are under one lock). A caller keeps the pointer it was given for
// as long as it uses it; an installation in between does not pull it away.
#include <concepts>
#include <memory>
#include <mutex>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

namespace platform {

class Services {
public:
    // The root of the process.
    static Services& root();

    // Installs the implementation of the interface T (named explicitly: a
    // pointer to a subclass would name another slot); null empties the slot.
    template <class T>
    void install(std::type_identity_t<std::shared_ptr<T>> service)
    {
        put(typeid(T), std::move(service));
    }
    // What was installed for T, null when nothing was.
    template <class T>
    std::shared_ptr<T> installed() const
    {
        return std::static_pointer_cast<T>(find(typeid(T)));
    }
    // What was installed for T, else T's neutral default; never null.
    template <class T>
    std::shared_ptr<T> get() const
    {
        return std::static_pointer_cast<T>(findOrMake(typeid(T), &makeDefaultOf<T>));
    }
    // Empties every slot and drops the neutral defaults made so far.
    void reset();

private:
    using Maker = std::shared_ptr<void> (*)();
    template <class T>
    static std::shared_ptr<void> makeDefaultOf()
    {
        if constexpr (requires {
                          { T::makeDefault() } -> std::convertible_to<std::shared_ptr<T>>;
                      })
            return T::makeDefault();
        else
            return std::make_shared<T>();
    }

    Services();
    std::shared_ptr<void> find(std::type_index slot) const;
    std::shared_ptr<void> findOrMake(std::type_index slot, Maker make) const;
    void put(std::type_index slot, std::shared_ptr<void> service);

    mutable std::mutex m_lock;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_installed;
    mutable std::unordered_map<std::type_index, std::shared_ptr<void>> m_neutral;
};

// The service of interface T: the installed one or its neutral default.
template <class T>
std::shared_ptr<T> service()
{
    return Services::root().get<T>();
}

} // namespace platform
