/*
 * Builds a progress overlay around a frame-animated picture and supplies two factories for such
 * picture views. Both constructors go through setUpLoading(), which installs the picture as the
 * custom view; show() and hide() then tie its animation to the overlay. The animation methods look
 * the custom view up on each call, and do nothing or report false when it is not an ImageView.
 */
#include "modules/Utility/Classes/GrowlView/QVLoadingView.h"

#include "modules/Utility/Classes/Additions/ImageAdditions.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"

using namespace platform::ui;

QVLoadingView::QVLoadingView(View* host)
    : CustomProgressHUD(host)
{
    setUpLoading();
}

QVLoadingView::QVLoadingView(const Rect& frame)
    : CustomProgressHUD(frame)
{
    setUpLoading();
}

void QVLoadingView::setUpLoading()
{
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    setLabelText(QStringLiteral("加载中"));
    setLabelFont(fonts::systemFont(13));
    setMode(ProgressHUDMode::CustomView);
    setCustomView(ImageViewAdditions::loadingView());
}

void QVLoadingView::show(bool animated)
{
    CustomProgressHUD::show(animated);
    startAnimating();
}

void QVLoadingView::hide(bool animated)
{
    stopAnimating();
    CustomProgressHUD::hide(animated);
}

void QVLoadingView::startAnimating()
{
    if (auto* view = qobject_cast<ImageView*>(customView()))
        view->startAnimating();
}

void QVLoadingView::stopAnimating()
{
    if (auto* view = qobject_cast<ImageView*>(customView()))
        view->stopAnimating();
}

bool QVLoadingView::isAnimating() const
{
    auto* view = qobject_cast<ImageView*>(customView());
    return view && view->isAnimating();
}

namespace ImageViewAdditions {

ImageView* loadingView()
{
    // Loaded on the first call and shared by later views. A picture that cannot be found is left
    // out, while the cycle time stays 0.6 s.
    static const std::vector<Image> frames = [] {
        std::vector<Image> f;
        for (int i = 1; i <= 6; ++i) {
            const Image image = Image::named(QStringLiteral("Utility.bundle/QVLoadingView-0%1.png").arg(i));
            if (!image.isNull())
                f.push_back(image);
        }
        return f;
    }();
    auto* view = new ImageView(Rect(0, 0, 79, 61));
    view->setAnimationImages(frames);
    view->setAnimationDuration(0.1 * 6);
    // Returned without a superview, so the caller has to place it or delete it.
    return view;
}

ImageView* activityIndicatorView()
{
    static const std::vector<Image> frames = [] {
        std::vector<Image> f;
        const Image spinner = Image::named(QStringLiteral("Utility.bundle/QVActivityIndicatorView-Normal.png"));
        // The upper bound is included, so the last frame repeats the upright first one.
        for (int degrees = 0; degrees <= 360; degrees += 10) {
            const Image frame = ImageAdditions::imageByRotateDegrees(spinner, degrees, spinner.size());
            if (!frame.isNull())
                f.push_back(frame);
        }
        return f;
    }();
    auto* view = new ImageView(Rect(0, 0, 30, 30));
    view->setAnimationImages(frames);
    view->setAnimationDuration(0.7);
    return view;
}

} // namespace ImageViewAdditions
