#pragma once
// The shared tablet player as the live TV page drives it. Main thread only.
#include "Class/Controller/viewController/LiveTVViewController.h"

class AppLiveTVPlayer : public LiveTVPlayer {
public:
    bool isBeingShowed() const override;
    int videoPlayerType() const override;
    int viewMode() const override;
    bool isDestroying() const override;
    platform::ui::View* playerView() const override;
    void playLiveVideo(const LiveVideoItemPtr& channel) override;
    void showInlineLiveVideo(platform::ui::View* host, platform::ui::ViewController* page,
                             const LiveVideoItemPtr& channel, int playerType, const QVariantMap& userInfo) override;
    void destroyVideoPlayer() override;
    void stop() override;
};
