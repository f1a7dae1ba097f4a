#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbumServices.h"

#include "modules/DataCenter/DataCenter/DataCenter+VideoPlayerRecommended.h"

VideoAlbumServices::VideoAlbumServices()
{
    resetDefaultRecommendedVideosRequester();
}

void VideoAlbumServices::resetDefaultRecommendedVideosRequester()
{
    setRecommendedVideosRequester([](const std::shared_ptr<VideoRequestItem>& item) {
        return VideoPlayerRecommended::requestRecommendedVideosWithRequestItem(DataCenter::sharedCenter(), item);
    });
}
