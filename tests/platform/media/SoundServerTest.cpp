// The movie player's sound on a real sound server: a PulseAudio server the
// test starts for itself, with a null sink (the sound goes nowhere) and a
// socket in a folder of its own. Where the server cannot start on this
// machine, the test is skipped and says why.
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/MoviePlayer.h"
#include "support/MediaClips.h"
#include "support/SoundServer.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace platform::media;

namespace {

// Sets environment variables for its life and puts the old values back.
class EnvironmentForSound {
public:
    EnvironmentForSound(std::initializer_list<std::pair<const char*, QString>> values)
    {
        for (const auto& [name, value] : values) {
            m_saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qputenv(name, QFile::encodeName(value));
        }
    }
    ~EnvironmentForSound()
    {
        for (const Saved& saved : m_saved) {
            if (saved.wasSet)
                qputenv(saved.name, saved.value);
            else
                qunsetenv(saved.name);
        }
    }

private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    std::vector<Saved> m_saved;
};

} // namespace

TEST(MoviePlayerOnASoundServer, OpensItsSoundThereAndTheSoundMovesToTheNormalEnd)
{
    ASSERT_TRUE(testing_support::MediaClips::shared().ok) << "ffmpeg could not make the test clips";
    testing_support::PrivateSoundServer server;
    if (!server.ready())
        GTEST_SKIP() << "no sound server of the test's own on this machine: " << server.whyNot().toStdString();
    // The player tries PulseAudio first: PULSE_SERVER names this server, and
    // the private runtime folder hides the machine's own (or a PipeWire
    // desktop's, which answers as PulseAudio), so this server alone is reached.
    EnvironmentForSound environment{{"PULSE_SERVER", server.address()}, {"XDG_RUNTIME_DIR", server.runtimeFolder()}};
    // Sound only: the picture plays no part here.
    MoviePlayer::setOutputs({false, true});
    QList<int> finishes;
    {
        MoviePlayer player;
        platform::ObserverToken finish = platform::NotificationCenter::defaultCenter().addObserver(
            MoviePlayerPlaybackDidFinishNotification, &player, [&](const platform::Notification& note) {
                finishes << note.userInfo.value(MoviePlayerPlaybackDidFinishReasonUserInfoKey).toInt();
            });
        player.setContentURL(QUrl::fromLocalFile(testing_support::MediaClips::shared().mp4));
        const auto heard = [&] { return player.audioPosition(); };
        EXPECT_TRUE(testing_support::runUntil(
            [&] { return player.audioOutputName() == QLatin1String("pulse") && heard() > 0.2; }, 15000))
            << "sound output \"" << player.audioOutputName().toStdString() << "\" at " << heard() << " s";
        const double first = heard();
        EXPECT_TRUE(testing_support::runUntil([&] { return heard() > first + 0.3; }, 5000))
            << "the sound stayed at " << first << " s";
        EXPECT_TRUE(testing_support::runUntil([&] { return !finishes.isEmpty(); }, 15000));
    }
    MoviePlayer::setOutputs(MoviePlayerOutputs::defaults());
    EXPECT_EQ(finishes, QList<int>{int(MovieFinishReason::PlaybackEnded)});
}
