#include "modules/VideoPlayer/Controls/QMPlayerControlsSupport.h"

#include "modules/VideoPlayer/QMVideoPlayerViewController.h"

#include <cmath>

namespace QMPlayerControls {

QMVideoPlayerViewController* sharedPlayer()
{
    return QMVideoPlayerViewController::defaultVideoPlayer();
}

QMPlayerDataManager* playRequest()
{
    QMVideoPlayerViewController* player = sharedPlayer();
    return player ? player->videoManager().get() : nullptr;
}

QMPlayerVideoManager* playManager()
{
    auto* request = dynamic_cast<QMPlayerVideoManagerRequest*>(playRequest());
    return request ? request->manager().get() : nullptr;
}

bool isContestMode()
{
    QMVideoPlayerViewController* player = sharedPlayer();
    return player && (player->videoPlayerType() & kContestModeType);
}

bool isAuthenticatedVideo()
{
    QMPlayerVideoManager* manager = playManager();
    return !manager || manager->isAuthenticatedVideo();
}

QString stringFromTime(double seconds)
{
    if (!(seconds > 0))
        seconds = 0;
    const long long hours = (long long)(seconds / 3600);
    const double rest = seconds - double(hours) * 3600;
    const int minutes = int(rest / 60);
    const int secs = std::clamp(int(rest - minutes * 60), 0, 59);
    return QString::asprintf("%2lld:%2d:%2d", hours, minutes, secs).replace(QLatin1Char(' '), QLatin1Char('0'));
}

} // namespace QMPlayerControls
