#pragma once
// An input method for one virtual display, as a desktop user in China
// runs it: the ibus daemon with its panel (which draws the candidate
// window) and the libpinyin engine, on a session bus of its own, with a
// home, configuration and cache of its own, so that nothing of the machine's
// own desktop or of another journey is used or changed. Typed letters are
// composed by the engine; Space or a digit commits a candidate.
//
// Or, for a Korean user, the Hangul engine in its Hangul mode (kHangul): it
// composes a syllable from the letters of its keyboard ("gks" is 한), and
// commits what it composes when it is reset, as it is when a field is left.
//
//     display::InputMethod method(folder);
//     if (auto up = method.start(display.name()); !up) ... up.failure()
//     client environment += method.clientEnvironment();
//
// It is stopped, with every process it started, when the object goes, and
// ends with the test's process however that ends (support/ProcessReaper.h).
#include "driver/Program.h"
#include "driver/Waits.h"
#include "support/SessionBus.h"

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <memory>

namespace display {

class InputMethod {
public:
    // The engines it can put in charge.
    static constexpr const char* kPinyin = "libpinyin";
    static constexpr const char* kHangul = "hangul";

    // Its files go into `folder` (made when missing); `engine` takes the keys.
    explicit InputMethod(const QString& folder, const QString& engine = QLatin1String(kPinyin))
        : m_folder(folder), m_engine(engine)
    {
    }
    ~InputMethod() { stop(); }
    InputMethod(const InputMethod&) = delete;
    InputMethod& operator=(const InputMethod&) = delete;

    // Starts the session bus and the daemon for the X display `displayName`
    // (":N") and waits until its engine is the one keys go to.
    WaitResult start(const QString& displayName);
    // What a Qt program needs in its environment to type through it.
    QStringList clientEnvironment() const;
    // Whether the process is one of the input method's (the candidate
    // window's owner is).
    bool owns(pid_t pid) const;
    // Ends the daemon, the processes it started, and the bus.
    void stop();

private:
    QStringList environment() const;
    // The daemon's engine now ("libpinyin"), empty when none is set.
    QString engine() const;
    // The daemon's address from the file it writes for the display, empty
    // until written.
    QString readAddress() const;
    // Ends a program and whatever is left of its process group.
    static void stopGroup(Program& program);

    QString m_folder;
    QString m_engine;
    QString m_display;
    QString m_address;
    std::unique_ptr<testing_support::PrivateSessionBus> m_bus;
    Program m_daemon;
    pid_t m_daemonGroup = 0;
};

} // namespace display
