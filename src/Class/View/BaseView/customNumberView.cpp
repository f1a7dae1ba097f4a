/*
 * Builds a badge from a background picture and a centred label, and animates the whole view around
 * its centre. The label is not kept in a field but found again by its tag, which links the
 * constructor to setNumber.
 */
#include "Class/View/BaseView/customNumberView.h"

#include "platform/ui/BundleImage.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyframeAnimation.h"
#include "platform/ui/Label.h"

#include <limits>

using namespace platform::ui;

customNumberView::customNumberView(const Rect& frame, unsigned number) : View(frame)
{
    const double w = frame.width();
    const double h = frame.height();
    auto* bg = new ImageView(Rect(1, 0, w, h));
    bg->setImage(imageFromBundleFile(QStringLiteral("customNumber_bg.png")));
    addSubview(bg);
    auto* label = new Label(Rect(0, 0, w, h));
    label->setTag(kNumberTag);
    label->setBackgroundColor(Qt::transparent);
    label->setText(QString::asprintf("%d", int(number)));
    label->setTextAlignment(TextAlignment::Center);
    label->setFont(fonts::fontWithName(QStringLiteral("Arial"), 16));
    label->setTextColor(Qt::white);
    addSubview(label);
    setUserInteractionEnabled(false);
}

customNumberView::customNumberView(const Rect& frame) : View(frame)
{
}

void customNumberView::setNumber(int number)
{
    // A badge made from a frame alone has no such label, so the call changes nothing.
    if (auto* label = qobject_cast<Label*>(viewWithTag(kNumberTag)))
        label->setText(QString::asprintf("%d", number));
}

void customNumberView::startAnimation()
{
    // The path starts and ends at the centre, so the endless repeat has no jump. For a centre y of
    // 50 it runs 50, 53, 50, 47, 50, 51.5, 50, 48.5, 50.
    const Point c = center();
    std::vector<Point> path{c};
    for (double a : {3.0, 1.5}) {
        path.push_back(Point(c.x, c.y + a));
        path.push_back(c);
        path.push_back(Point(c.x, c.y - a));
        path.push_back(c);
    }
    keyframes::addPositionAnimation(this, QString::fromLatin1(kBounceKey), path, 2.0,
                                    std::numeric_limits<double>::infinity());
}

void customNumberView::stopAnimation()
{
    keyframes::removeAllAnimations(this);
}
