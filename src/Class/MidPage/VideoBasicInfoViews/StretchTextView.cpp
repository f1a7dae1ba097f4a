/*
 * Shows a text cut to a collapsed frame, with a bar along the bottom edge that grows the view to
 * the whole text and shrinks it back. setText measures the text and keeps its full height;
 * canBeStreched compares that height with the collapsed frame, which decides both whether the bar
 * appears and whether a touch has any effect. onTouch reports the target size to the delegate,
 * then resizes the label at once and the view in an animation. Whether the view is expanded is not
 * stored but read from its current height.
 */
#include "Class/MidPage/VideoBasicInfoViews/StretchTextView.h"

#include "Class/View/QVLabel/QVLabel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

#include <cmath>

using namespace platform::ui;

namespace {
const char* const kStretchArrowNormal = "DetailsPageTV-VideoInfo-Icon-Normal.png";
const char* const kStretchArrowSelected = "DetailsPageTV-VideoInfo-Icon-Selected.png";
} // namespace

StretchTextView::StretchTextView(const Rect& frame) : View(frame), m_originalFrame(frame)
{
    setClipsToBounds(true);
    setBackgroundColor(Qt::transparent);
    m_textView = new QVLabel(Rect(0, 0, frame.width(), 80));
    m_textView->setTextColor(QColor(110, 110, 110));
    m_textView->setAlignment(TextAlignment::Left);
    m_textView->setAutoBreakLine(true);
    m_textView->setLineSpace(4);
    m_textView->setFont(fonts::boldSystemFont(14));
    m_textView->setBackgroundColor(Qt::transparent);
    m_textView->setText(QStringLiteral(" "));
    // Lines past the label's height stay hidden under the toggle bar.
    m_textView->setClipsToBounds(true);
    addSubview(m_textView);

    m_strechIconView = new Button(Rect(0, frame.height() - kBarHeight, frame.width(), kBarHeight));
    m_strechIconView->addTarget(this, &StretchTextView::onTouch, ControlEventTouchUpInside);
    addSubview(m_strechIconView);
    const Image arrow = Image::named(QString::fromLatin1(kStretchArrowNormal));
    if (!arrow.isNull()) {
        m_strechIconImgView = new ImageView(Rect(0, 0, 35, 19));
        m_strechIconImgView->setImage(arrow);
        m_strechIconImgView->setCenter(
            Point(int(m_strechIconView->frame().width() / 2), int(m_strechIconView->frame().height() / 2)));
        m_strechIconView->addSubview(m_strechIconImgView);
    }
}

StretchTextView::~StretchTextView() = default;

QString StretchTextView::text() const
{
    return m_textView ? m_textView->text() : QString();
}

void StretchTextView::setText(const QString& text)
{
    if (!m_textView || text == m_textView->text())
        return;
    m_textView->setText(text);
    // The label must be fitted to its text before the height is read, because that full height
    // later gives the expanded size. Only afterwards may the label be cut to make room for the
    // bar.
    m_textView->adjustFrame();
    m_textViewHeight = m_textView->frame().height();
    m_strechIconView->setHidden(!canBeStreched());
    if (!m_strechIconView->isHidden()) {
        const Rect f = m_textView->frame();
        m_textView->setFrame(Rect(f.x(), f.y(), f.width(), frame().height() - kBarHeight));
    }
}

bool StretchTextView::canBeStreched() const
{
    // A text may come within 7 points of the collapsed height before it counts as too long: with a
    // frame 100 high, a text of 93 gets no bar and one of 94 does.
    return m_originalFrame.height() - 7 < m_textViewHeight;
}

bool StretchTextView::isOriginalSize() const
{
    // Compares heights only, with a tolerance for floating-point error; a moved or widened view
    // still counts as collapsed.
    return std::fabs(m_originalFrame.height() - frame().height()) < 1e-8;
}

void StretchTextView::onTouch()
{
    if (!canBeStreched())
        return;
    // Has to be read before the frame changes, since the answer comes from the current height. A
    // text 200 high expands to 200 + 19 + 8 = 227, which leaves 8 points between the text and the
    // bar.
    const bool expanding = isOriginalSize();
    const Rect target = expanding ? Rect(m_originalFrame.x(), m_originalFrame.y(), m_originalFrame.width(),
                                         m_textViewHeight + kBarHeight + 8)
                                  : m_originalFrame;
    if (m_delegate)
        m_delegate->stretchTextViewSizeWillChange(this, target.size, true);
    const Rect f = m_textView->frame();
    m_textView->setFrame(
        Rect(f.x(), f.y(), f.width(), expanding ? m_textViewHeight : frame().height() - kBarHeight));
    m_textView->setNeedsDisplay();
    // The animation block may run when the view is already gone, so it holds a guarded pointer and
    // then does nothing.
    QPointer<StretchTextView> self(this);
    View::animate(0.2, [self, target, expanding] {
        if (!self)
            return;
        self->setFrame(target);
        const Point c = self->m_strechIconView->center();
        self->m_strechIconView->setCenter(Point(c.x, target.height() - kBarHeight / 2));
        if (self->m_strechIconImgView)
            self->m_strechIconImgView->setImage(
                Image::named(QString::fromLatin1(expanding ? kStretchArrowSelected : kStretchArrowNormal)));
    });
}

void StretchTextView::touchesEnded(const TouchSet& touches, const Event* event)
{
    View::touchesEnded(touches, event);
    // Touches that reach the view itself toggle it too, so the bar is not the only target.
    onTouch();
}
