// The client's start on a real display leaves the web engine's context out
// of its standard error: neither the engine's description of its context
// nor its warning that it found no GL context to share. Once on the
// display's own GL (a software rasteriser here), once with GL turned off
// for the client (its driver cannot be loaded), as on a display that offers
// no GL at all.
#include "driver/DisplayJourney.h"

#include <gtest/gtest.h>

TEST(CleanStartDisplay, TheWebEngineStartsWithoutSayingSoOnStandardError)
{
    const QStringList withoutGL = {QStringLiteral("LIBGL_DRIVERS_PATH=/nonexistent")};
    for (const QStringList& environment : {QStringList(), withoutGL}) {
        SCOPED_TRACE(environment.isEmpty() ? "with GL" : "without GL");
        display::DisplayJourney journey(QStringLiteral("CleanStartDisplay"));
        ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
        ASSERT_TRUE(journey.startClient({}, environment));
        // The engine starts once the first screen has held still a moment.
        ASSERT_TRUE(journey.waitForLog(QStringLiteral("web engine started ahead of the first page"), 60));
        // The standard error is the log's: the client's own lines and Qt's.
        for (const char* pattern : {"WebEngineContext used before", "qt\\.webenginecontext"}) {
            const QStringList said = journey.logLines(QString::fromLatin1(pattern));
            EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('\n')).toStdString();
        }
        EXPECT_TRUE(journey.stopClient());
    }
}
