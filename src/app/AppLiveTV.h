/*
 * Declares the live TV page's player interface as a class without fields. Its answers are read
 * from the shared player at the time of the call, so they can change between two calls.
 */
#pragma once
// The shared tablet player as the live TV page drives it. Main thread only.
#include "Class/Controller/viewController/LiveTVViewController.h"

class AppLiveTVPlayer : public LiveTVPlayer {
public:
    bool isBeingShowed() const override;
    // Gives 0 when no player is on show.
    int videoPlayerType() const override;
    int viewMode() const override;
    bool isDestroying() const override;
    platform::ui::View* playerView() const override;
    void playLiveVideo(const LiveVideoItemPtr& channel) override;
    void showInlineLiveVideo(platform::ui::View* host, platform::ui::ViewController* page,
                             const LiveVideoItemPtr& channel, int playerType, const QVariantMap& userInfo) override;
    bool isHeld() const override;
    // Without a player on show, `done` is called synchronously.
    void destroyVideoPlayer(std::function<void()> done = {}) override;
    void stop() override;
};
