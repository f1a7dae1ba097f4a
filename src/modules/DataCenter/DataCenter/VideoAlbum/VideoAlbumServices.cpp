/*
 * Gives the album code two working hooks from construction on: the region limit read from the
 * configuration and the Data center's own recommendation request. The history and download lookups
 * stay empty until a subsystem sets them.
 */
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbumServices.h"

#include "modules/DataCenter/DataCenter/DataCenter+VideoPlayerRecommended.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"

VideoAlbumServices::VideoAlbumServices()
{
    resetDefaultRecommendedVideosRequester();
    // The region limit comes from the start-up switches.
    setLimitedIPQuery([] { return ConfigurationCenter::sharedCenter().isLimitedIP(); });
}

void VideoAlbumServices::resetDefaultRecommendedVideosRequester()
{
    setRecommendedVideosRequester([](const std::shared_ptr<VideoRequestItem>& item) {
        return VideoPlayerRecommended::requestRecommendedVideosWithRequestItem(DataCenter::sharedCenter(), item);
    });
}
