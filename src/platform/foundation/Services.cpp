#include "platform/foundation/Services.h"

#include "platform/foundation/Logging.h"
#include "platform/foundation/Shutdown.h"

#include <cxxabi.h>

#include <cstdlib>

namespace platform {

namespace {

// The slot's interface name as written in code, for the start-up lines.
QString servicesSlotName(std::type_index slot)
{
    int status = 0;
    char* readable = abi::__cxa_demangle(slot.name(), nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && readable ? readable : slot.name());
    std::free(readable);
    return name;
}

} // namespace

Services& Services::root()
{
    // Lives for the whole process: shutdown steps may still read it.
    static Services* root = new Services;
    return *root;
}

Services::Services()
{
    shutdown::addStep(shutdown::Services, "services root", [this] { reset(); });
}

void Services::reset()
{
    // The services are let go of outside the lock: their destructors may
    // reach the root again.
    std::unordered_map<std::type_index, std::shared_ptr<void>> installed, neutral;
    {
        std::lock_guard lock(m_lock);
        installed.swap(m_installed);
        neutral.swap(m_neutral);
    }
}

std::shared_ptr<void> Services::find(std::type_index slot) const
{
    std::lock_guard lock(m_lock);
    auto it = m_installed.find(slot);
    return it == m_installed.end() ? nullptr : it->second;
}

std::shared_ptr<void> Services::findOrMake(std::type_index slot, Maker make) const
{
    {
        std::lock_guard lock(m_lock);
        if (auto it = m_installed.find(slot); it != m_installed.end())
            return it->second;
        if (auto it = m_neutral.find(slot); it != m_neutral.end())
            return it->second;
    }
    // Made outside the lock (a default may read other slots); the first one
    // kept wins.
    std::shared_ptr<void> made = make();
    qCDebug(lcFoundation).noquote() << "neutral default in use:" << servicesSlotName(slot);
    std::lock_guard lock(m_lock);
    if (auto it = m_installed.find(slot); it != m_installed.end())
        return it->second;
    return m_neutral.try_emplace(slot, std::move(made)).first->second;
}

void Services::put(std::type_index slot, std::shared_ptr<void> service)
{
    qCDebug(lcFoundation).noquote() << (service ? "service installed:" : "service removed:")
                                    << servicesSlotName(slot);
    std::shared_ptr<void> previous;
    std::lock_guard lock(m_lock);
    if (service) {
        auto& held = m_installed[slot];
        previous = std::exchange(held, std::move(service));
    } else if (auto it = m_installed.find(slot); it != m_installed.end()) {
        previous = std::move(it->second);
        m_installed.erase(it);
    }
    // `previous` is destroyed after the lock is released (declared first).
}

} // namespace platform
