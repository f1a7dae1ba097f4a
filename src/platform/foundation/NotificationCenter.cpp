#include "platform/foundation/NotificationCenter.h"

#include "platform/foundation/MainThread.h"

#include <QCoreApplication>

#include <atomic>
#include <mutex>
#include <vector>

namespace platform {

struct ObserverToken::Entry {
    QString name;
    const void* sender = nullptr;
    NotificationCenter::Handler handler;
    std::atomic<bool> active{true};
};

struct NotificationCenter::State {
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<ObserverToken::Entry>> entries;

    void remove(const ObserverToken::Entry* entry)
    {
        std::lock_guard lock(mutex);
        std::erase_if(entries, [entry](const auto& e) { return e.get() == entry; });
    }
};

ObserverToken::ObserverToken(ObserverToken&& other) noexcept
    : m_entry(std::move(other.m_entry)), m_centre(std::move(other.m_centre))
{
}

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept
{
    if (this != &other) {
        reset();
        m_entry = std::move(other.m_entry);
        m_centre = std::move(other.m_centre);
    }
    return *this;
}

void ObserverToken::reset()
{
    if (!m_entry)
        return;
    m_entry->active = false;
    if (auto centre = m_centre.lock())
        static_cast<NotificationCenter::State*>(centre.get())->remove(m_entry.get());
    m_entry.reset();
    m_centre.reset();
}

bool ObserverToken::isActive() const
{
    return m_entry && m_entry->active;
}

NotificationCenter::NotificationCenter() : d(std::make_shared<State>()) {}
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter()
{
    // Lives for the whole process: an object destroyed with the statics at
    // exit may still post or let go of its observers.
    static auto* centre = new NotificationCenter;
    return *centre;
}

ObserverToken NotificationCenter::addObserver(const QString& name, const void* sender, Handler handler)
{
    auto entry = std::make_shared<ObserverToken::Entry>();
    entry->name = name;
    entry->sender = sender;
    entry->handler = std::move(handler);
    {
        std::lock_guard lock(d->mutex);
        d->entries.push_back(entry);
    }
    return ObserverToken(entry, std::static_pointer_cast<void>(d));
}

void NotificationCenter::post(const QString& name, const void* object, const QVariantMap& userInfo)
{
    post(Notification{name, object, userInfo});
}

void NotificationCenter::post(const Notification& note)
{
    // Observers are main-thread objects: a post from another thread is
    // delivered on the main thread's next pass, to the observers registered
    // then. Without an application there is no main thread to hand over
    // to, and the post is delivered where it is made.
    if (QCoreApplication::instance() && !mainthread::isMain()) {
        mainthread::async([weak = std::weak_ptr<State>(d), note] {
            if (auto state = weak.lock())
                deliver(*state, note);
        });
        return;
    }
    deliver(*d, note);
}

void NotificationCenter::deliver(State& state, const Notification& note)
{
    std::vector<std::shared_ptr<ObserverToken::Entry>> targets;
    {
        std::lock_guard lock(state.mutex);
        for (const auto& e : state.entries) {
            if (!e->name.isEmpty() && e->name != note.name)
                continue;
            if (e->sender && e->sender != note.object)
                continue;
            targets.push_back(e);
        }
    }
    for (const auto& e : targets) {
        // An observer removed by an earlier one during this post is skipped.
        if (e->active && e->handler)
            e->handler(note);
    }
}

int NotificationCenter::observerCount() const
{
    std::lock_guard lock(d->mutex);
    return int(d->entries.size());
}

} // namespace platform
