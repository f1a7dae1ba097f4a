/*
 * Builds a picture and a text label side by side and sizes the view around them. All layout
 * happens once, in the constructor, from the measured text; later only the label's colour can be
 * changed, and the label is found again by its tag.
 */
#include "Class/View/CustomView/CustomRemindView.h"

#include "platform/ui/BundleImage.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

using namespace platform::ui;

CustomRemindView::CustomRemindView(const QString& text, quint16 fontSize) : View(Rect())
{
    const double size = fontSize == 0 ? 18 : fontSize;
    const QFont font = fonts::systemFont(size);
    const Image picture = imageFromBundleFile(QStringLiteral("exclamatory"), QStringLiteral("png"));
    const double iw = picture.size().width;
    const double ih = picture.size().height;
    const Size ts = text.isEmpty() ? Size() : textSize(text, font, Size(1000, 1000));
    const double tw = ts.width;
    const double th = ts.height;

    setFrame(Rect(0, 0, tw + iw + 2, std::max(th, ih)));
    // The lower of the two is centred against the taller: with text 22 high and a picture 14 high,
    // the icon sits at y = 4 and the label at 0.
    auto* icon = new ImageView(Rect(0, th > ih ? (th - ih) / 2 : 0, iw, ih));
    icon->setImage(picture);
    addSubview(icon);
    m_icon = icon;
    // An empty text that is not null still gets a label, with a width and height of 0.
    if (!text.isNull()) {
        auto* label = new Label(Rect(std::trunc(iw) + 2, ih > th ? std::trunc((ih - th) / 2) : 0, std::trunc(tw),
                                     std::trunc(th)));
        label->setText(text);
        label->setTextAlignment(TextAlignment::Center);
        label->setTextColor(QColor(163, 163, 163));
        label->setBackgroundColor(Qt::transparent);
        label->setFont(font);
        label->setTag(kTextTag);
        addSubview(label);
    }
}

CustomRemindView::CustomRemindView() : CustomRemindView(QLatin1String(""), 18)
{
}

void CustomRemindView::setTextLabelColor(const QColor& color)
{
    if (auto* label = qobject_cast<Label*>(viewWithTag(kTextTag)))
        label->setTextColor(color);
}
