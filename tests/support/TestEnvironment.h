#pragma once
// Helpers every test can use: a temporary application home and virtual time.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace testing_support {

// Points the application's folders at a fresh temporary home for its life.
class TemporaryHome {
public:
    TemporaryHome();
    ~TemporaryHome();
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// Makes the platform clock virtual for its life; advance() moves it.
class VirtualTime {
public:
    explicit VirtualTime(double epochSeconds = 1700000000.0);
    ~VirtualTime();
    void advance(double seconds);
};

// Runs the device in a time zone ("Asia/Shanghai", "UTC", ...) for its life.
class DeviceTimeZone {
public:
    explicit DeviceTimeZone(const char* zone);
    ~DeviceTimeZone();
    DeviceTimeZone(const DeviceTimeZone&) = delete;
    DeviceTimeZone& operator=(const DeviceTimeZone&) = delete;

private:
    QByteArray m_saved;
};

// Runs the main thread's event loop until `done` answers true or the real
// time limit passes; answers whether `done` became true. The default limit
// is a bound for a witness, never a wait: a test that passes returns as soon
// as its witness shows. A unit test's witness is work of its own process or
// an answer of a server on 127.0.0.1, which comes in milliseconds; five
// seconds hold it, many times over, on a machine whose processors are all
// busy (the suites run beside journeys' whole clients and other work). A
// wait whose witness needs more (real playback, a timer of the real clock)
// gives its own bound, with the reason.
bool runUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Keeps the calling thread busy, serving none of its events, until `done`
// answers true or the real time limit passes; answers whether `done` became
// true. For work that must go on while the main thread is held up: the test
// holds it until the witness of that work shows, not for a fixed time.
bool blockUntil(const std::function<bool()>& done, int timeoutMs = 5000);

} // namespace testing_support
