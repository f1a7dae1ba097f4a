/*
 * Builds the waiting panel as one image view that holds a text label and a running spinner, and
 * later finds that label again by its tag, so a caller has to keep only the panel and the tag
 * number.
 */
#include "Class/Controller/viewController/WebPages/WebWaitingPanel.h"

#include "modules/Utility/Classes/Additions/ImageNamed.h"
#include "modules/Utility/Classes/GrowlView/QVLoadingView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace WebWaitingPanel {

ImageView* make(int labelTag)
{
    const Image frame = ImageNamed::ImageWithResourceName(QStringLiteral("login_waiting_frame.png"));
    // Without the picture a 148 by 148 panel stands in, so the label (y 88.8, height 29.6) and the
    // spinner's centre (74, 59.2) still get a usable place.
    const Size size = frame.isNull() ? Size(148, 148) : frame.size();
    auto* panel = new ImageView(Rect(0, 0, size.width, size.height));
    panel->setImage(frame);
    const double h = size.height;
    const double w = size.width;
    auto* label = new Label(Rect(0, h * 3 / 5, w, h / 5));
    label->setBackgroundColor(QColor(Qt::transparent));
    label->setTextColor(QColor(Qt::white));
    label->setTextAlignment(TextAlignment::Center);
    label->setTag(labelTag);
    panel->addSubview(label);
    ImageView* spinner = ImageViewAdditions::activityIndicatorView();
    spinner->setCenter(Point(w / 2, h * 2 / 5));
    spinner->startAnimating();
    panel->addSubview(spinner);
    return panel;
}

void setText(View* panel, int labelTag, const QString& text)
{
    // No panel, or no label under the tag, means nothing is changed.
    if (!panel)
        return;
    if (auto* label = qobject_cast<Label*>(panel->viewWithTag(labelTag)))
        label->setText(text);
}

} // namespace WebWaitingPanel
