// Each journey's process runs apart (driver/ApartRun.h): this one and two
// second clients started from it at once each run with a home, a runtime
// folder, a session bus, a sound server and a discovery port of their own,
// none shared with another nor the caller's (the process that ran this one
// apart has the caller's environment), and each bus and sound server is there.
#include "driver/ApartRun.h"
#include "driver/Journey.h"

#include "support/ChildProcess.h"
#include "support/Sockets.h"
#include "support/TestEnvironment.h"

#include <QSet>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

const QStringList kApartJourneyNames{QStringLiteral("HOME"), QStringLiteral("XDG_CONFIG_HOME"),
                                     QStringLiteral("XDG_CACHE_HOME"), QStringLiteral("XDG_DATA_HOME"),
                                     QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                                     QStringLiteral("PULSE_SERVER"), QStringLiteral("NIMB_SHARE_DISCOVERY_PORT")};

// This process's values of those names, one a line.
QString apartJourneyOwnValues()
{
    const QMap<QString, QString> own = testing_support::processEnvironment(::getpid());
    QStringList values;
    for (const QString& name : kApartJourneyNames)
        values << own.value(name);
    return values.join(u'\n');
}

} // namespace

TEST(ApartJourney, EachProcessRunsWithADesktopOfItsOwn)
{
    ASSERT_TRUE(journeys::runsApart()) << "the journey runs in the caller's environment";
    journeys::Journey journey(QStringLiteral("Apart"));
    journeys::Peer one(journey, QStringLiteral("ApartJourney.DISABLED_TellsItsDesktop"));
    journeys::Peer other(journey, QStringLiteral("ApartJourney.DISABLED_TellsItsDesktop"));
    ASSERT_TRUE(journey.waitUntil([&] { return one.has(QStringLiteral("desktop")) && other.has(QStringLiteral("desktop")); }, 60));
    const QMap<QString, QString> callers = testing_support::processEnvironment(::getppid());
    const QStringList processes[] = {apartJourneyOwnValues().split(u'\n'),
                                     one.text(QStringLiteral("desktop")).split(u'\n'),
                                     other.text(QStringLiteral("desktop")).split(u'\n')};
    for (qsizetype n = 0; n < kApartJourneyNames.size(); ++n) {
        const QString& name = kApartJourneyNames[n];
        SCOPED_TRACE(name.toStdString());
        QSet<QString> values;
        for (const QStringList& process : processes) {
            ASSERT_EQ(process.size(), kApartJourneyNames.size());
            EXPECT_FALSE(process[n].isEmpty());
            EXPECT_NE(process[n].toStdString(), callers.value(name).toStdString()) << "the caller's own";
            values << process[n];
        }
        EXPECT_EQ(values.size(), 3) << "shared by two processes";
    }
    for (const QStringList& process : processes) {
        EXPECT_TRUE(testing_support::unixSocketAccepts(process[5].section(u'=', 1))) << process[5].toStdString();
        EXPECT_TRUE(testing_support::unixSocketAccepts(process[6].section(u':', 1))) << process[6].toStdString();
    }
    one.post(QStringLiteral("looked"));
    other.post(QStringLiteral("looked"));
    EXPECT_TRUE(one.finish(30));
    EXPECT_TRUE(other.finish(30));
}

TEST(ApartJourney, DISABLED_TellsItsDesktop)
{
    if (!journeys::Peer::isSecondClient())
        GTEST_SKIP() << "runs as a second client of EachProcessRunsWithADesktopOfItsOwn";
    journeys::Peer::reply(QStringLiteral("desktop"), apartJourneyOwnValues());
    // Alive, its bus and sound server with it, until the first side has looked.
    ASSERT_TRUE(testing_support::runUntil([] { return journeys::Peer::received(QStringLiteral("looked")); }, 60000));
}
