/*
 * Builds a waiting panel from one picture and lets callers change or read its text later. The
 * panel keeps no pointer to its label: the tag given to make is the key by which setText and text
 * find it again, so the same tag must be passed to each of them.
 */
#include "Class/View/OtherViews/LoginWaitingFrame.h"

#include "modules/Utility/Classes/GrowlView/QVLoadingView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace LoginWaitingFrame {

ImageView* make(double hostWidth, double y, int labelTag)
{
    const Image frame = Image::named(QStringLiteral("login_waiting_frame.png"));
    const double w = frame.size().width, h = frame.size().height;
    auto* waiting = new ImageView(frame);
    waiting->setFrame(Rect((hostWidth - w) / 2, y, w, h));
    // Offsets are inside the panel: at 100 points high the text spans 60 to 80 and the spinner
    // centres on 40.
    auto* label = new Label(Rect(0, h * 3 / 5, w, h / 5));
    label->setTag(labelTag);
    label->setTextColor(Qt::white);
    label->setTextAlignment(TextAlignment::Center);
    label->setBackgroundColor(Qt::transparent);
    waiting->addSubview(label);
    ImageView* spinner = ImageViewAdditions::activityIndicatorView();
    spinner->setCenter(Point(w / 2, h * 2 / 5));
    spinner->startAnimating();
    waiting->addSubview(spinner);
    return waiting;
}

// A null panel, or a tag that leads to no Label, leaves things unchanged.
void setText(View* panel, int labelTag, const QString& text)
{
    if (auto* label = panel ? qobject_cast<Label*>(panel->viewWithTag(labelTag)) : nullptr)
        label->setText(text);
}

QString text(View* panel, int labelTag)
{
    const auto* label = panel ? qobject_cast<Label*>(panel->viewWithTag(labelTag)) : nullptr;
    return label ? label->text() : QString();
}

} // namespace LoginWaitingFrame
