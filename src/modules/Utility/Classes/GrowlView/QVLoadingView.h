#pragma once
// The "加载中" loading overlay with an animated picture in its box, and the
// two frame-animated picture views of the client (the loading picture and
// the spinner frames).
#include "modules/Utility/Classes/GrowlView/CustomProgressHUD.h"

namespace platform::ui {
class ImageView;
}

class QVLoadingView : public CustomProgressHUD {
    Q_OBJECT
public:
    explicit QVLoadingView(platform::ui::View* host);
    explicit QVLoadingView(const platform::ui::Rect& frame = platform::ui::Rect());

    // Shows, then starts the picture.
    void show(bool animated) override;
    // Stops the picture, then hides.
    void hide(bool animated) override;
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;

private:
    void setUpLoading();
};

namespace ImageViewAdditions {
// A 79 x 61 view playing the six "Utility.bundle/QVLoadingView-0n.png" frames, 0.6 s a cycle.
platform::ui::ImageView* loadingView();
// A 30 x 30 view playing 37 turns (0 to 360 degrees) of the spinner picture, 0.7 s a cycle.
platform::ui::ImageView* activityIndicatorView();
}
