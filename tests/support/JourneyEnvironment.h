#pragma once
// What one journey's programs have of their own, so that journeys run side
// by side (and beside the person at the machine) without reaching each
// other: a home with its desktop folders, a runtime folder, a session bus, a
// sound server and the port the client's wireless share discovers nearby
// devices on. Every program a journey starts is given it (apply()): no name
// of the caller's own desktop reaches it. Its bus and sound server, as every
// program the journey starts, end with the journey's process however it
// ends (support/ProcessReaper.h); its discovery port is no other journey's.
//
//     testing_support::JourneyEnvironment own(folder);
//     if (!own.ready()) ... own.whyNot()
//     testing_support::ChildSetup setup;
//     own.apply(setup);   // then the program's own entries
#include "support/ChildProcess.h"
#include "support/SessionBus.h"
#include "support/Sockets.h"
#include "support/SoundServer.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace testing_support {

class JourneyEnvironment {
public:
    // The variable the client reads its discovery port from.
    static constexpr const char* kDiscoveryPortVariable = "NIMB_SHARE_DISCOVERY_PORT";

    // Its home ("home") and runtime folder ("runtime") go into `folder`
    // (made when missing); the bus and the sound server are started. The
    // sound server is there (ready or not) whatever else failed.
    explicit JourneyEnvironment(const QString& folder);
    ~JourneyEnvironment();
    JourneyEnvironment(const JourneyEnvironment&) = delete;
    JourneyEnvironment& operator=(const JourneyEnvironment&) = delete;

    // Whether all of it is there; whyNot() says what is missing.
    bool ready() const { return m_whyNot.isEmpty(); }
    QString whyNot() const { return m_whyNot; }

    QString home() const { return m_folder + QStringLiteral("/home"); }
    QString runtimeFolder() const { return m_folder + QStringLiteral("/runtime"); }
    QString busAddress() const { return m_bus ? m_bus->address() : QString(); }
    const PrivateSoundServer& sound() const { return *m_sound; }
    int discoveryPort() const { return m_discoveryPort.port(); }

    // "NAME=value" entries a program of the journey is given.
    QStringList entries() const;
    // Names of the caller's environment that locate its own desktop (its
    // display, its sound and session services) and that no program of the
    // journey gets.
    static QStringList callersOwn();
    // Puts the entries into `setup`, under what it gives itself (its own
    // entries of a name win), and takes the caller's own desktop out of what
    // the program inherits.
    void apply(ChildSetup& setup) const;

private:
    QString m_folder;
    QString m_whyNot;
    std::unique_ptr<PrivateSessionBus> m_bus;
    std::unique_ptr<PrivateSoundServer> m_sound;
    ReservedPort m_discoveryPort{ReservedPort::AnyUdp};
};

} // namespace testing_support
