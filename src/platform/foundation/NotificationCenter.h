#pragma once
// Named notifications. Observers register for a name (and optionally one
// sender); a post reaches them in registration order, on the main thread: a
// post made on another thread is handed to the main thread and delivered
// there on its next pass (at once when no application exists).
// Registration gives a token; destroying or resetting the token unregisters
// the observer, after which it is never called again.
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace platform {

struct Notification {
    QString name;
    const void* object = nullptr;
    QVariantMap userInfo;
};

class NotificationCenter;

class ObserverToken {
public:
    ObserverToken() = default;
    ~ObserverToken() { reset(); }
    ObserverToken(ObserverToken&& other) noexcept;
    ObserverToken& operator=(ObserverToken&& other) noexcept;
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;

    void reset();
    bool isActive() const;

private:
    friend class NotificationCenter;
    struct Entry;
    ObserverToken(std::shared_ptr<Entry> entry, std::weak_ptr<void> centre)
        : m_entry(std::move(entry)), m_centre(std::move(centre)) {}
    std::shared_ptr<Entry> m_entry;
    std::weak_ptr<void> m_centre;
};

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    // An empty name observes every notification; a null sender any sender.
    [[nodiscard]] ObserverToken addObserver(const QString& name, const void* sender, Handler handler);
    void post(const QString& name, const void* object = nullptr, const QVariantMap& userInfo = {});
    void post(const Notification& note);
    int observerCount() const;

private:
    friend class ObserverToken;
    struct State;
    static void deliver(State& state, const Notification& note);
    std::shared_ptr<State> d;
};

} // namespace platform
