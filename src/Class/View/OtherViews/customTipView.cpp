/*
 * Builds a tip box whose height follows its text. The constructor measures and adds the label,
 * then sets the frame from the measured height. A later text change finds the label by its tag and
 * replaces only the string, so the label and the box keep the size worked out at construction.
 */
#include "Class/View/OtherViews/customTipView.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

customTipView::customTipView(const Rect& frame, const QString& tip, const QString&) : View(frame)
{
    const Size s = addLabelTip(tip, frame.width());
    setFrame(Rect(frame.x(), frame.y(), frame.width() - 6, s.height + 12));
    setCornerRadius(8);
    setBackgroundColor(Qt::black);
}

Size customTipView::addLabelTip(const QString& text, double width)
{
    const QFont font = fonts::systemFont(20);
    // Empty text skips the measuring and counts as height 0, which leaves a box 12 points high; a
    // text measured at 48 gives 60.
    const double h = text.isEmpty() ? 0 : textSize(text, font, Size(width, 9999), LineBreakMode::TailTruncation).height;
    auto* label = new Label(Rect(6, 6, width, h));
    label->setNumberOfLines(0);
    label->setFont(font);
    label->setText(text);
    label->setBackgroundColor(Qt::transparent);
    label->setTextColor(Qt::white);
    label->setTextAlignment(TextAlignment::Left);
    label->setTag(kLabelTag);
    addSubview(label);
    return Size(width, h);
}

Size customTipView::calcuCustomTipViewSize(const QString& text)
{
    if (text.isEmpty())
        return Size(0, 12);
    const Size s = textSize(text, fonts::systemFont(20), Size(9999, 88), LineBreakMode::TailTruncation);
    return Size(s.width, s.height + 12);
}

void customTipView::reSetTipLabelText(const QString& text)
{
    if (auto* label = qobject_cast<Label*>(viewWithTag(kLabelTag)))
        label->setText(text);
}
