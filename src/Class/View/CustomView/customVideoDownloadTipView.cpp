/*
 * Builds a background, an icon and a text label once, in the two-argument constructor, and works
 * out their places from the frame given there.
 */
#include "Class/View/CustomView/customVideoDownloadTipView.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {
// Read from the bundle's file each time, not kept in the image cache.
Image bundleImage(const QString& name)
{
    return Image::fromFile(platform::Bundle::main().pathForResource(name));
}
} // namespace

// Adds no subviews, so iconView() and tipLabel() return null.
customVideoDownloadTipView::customVideoDownloadTipView(const Rect& frame) : View(frame) {}

customVideoDownloadTipView::customVideoDownloadTipView(const Rect& frame, const QString& tip) : View(frame)
{
    const double w = frame.width(), h = frame.height();
    auto* bg = new ImageView(bounds());
    bg->setImage(bundleImage(QStringLiteral("downloadTip_bg.png")));
    addSubview(bg);
    auto* icon = new ImageView(bundleImage(QStringLiteral("downloadTip.png")));
    // Icon and text are placed from the middle of the view: at a height of 120 the icon's centre
    // is at 50 and the label runs from 74 to 104.
    icon->setCenter(Point(w / 2, h / 2 - 10));
    addSubview(icon);
    m_icon = icon;
    auto* label = new Label(Rect(10, h / 2 + 14, w - 20, 30));
    label->setText(tip);
    label->setFont(fonts::fontWithName(QStringLiteral("Arial"), 18));
    label->setTextColor(Qt::white);
    label->setTextAlignment(TextAlignment::Center);
    label->setBackgroundColor(Qt::transparent);
    addSubview(label);
    m_label = label;
}
