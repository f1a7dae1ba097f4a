#include "Class/View/CustomView/QVScoreView.h"

#include "platform/ui/BundleImage.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageParts.h"
#include "platform/ui/Text.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace platform::ui;

namespace {
constexpr double kStarSlot = 25;

struct Figures {
    bool full = false;  // the fixed "10.0"
    int whole = 0;
    int tenths = 0;
};

// The score counted in tenths once, from the score itself; a tenth that the
// binary form of the score falls just short of still counts (8.2 is 82
// tenths), a part below a tenth is dropped as the stars drop it.
Figures figuresFor(double score)
{
    Figures f;
    const int full = int(score * 0.5);
    const long tenths = long(std::floor(score * 10 + 0.001));
    if (full >= 5 || tenths >= 100) {
        f.full = true;
        return f;
    }
    f.whole = int(tenths / 10);
    f.tenths = int(tenths % 10);
    return f;
}
} // namespace

QVScoreView::QVScoreView(const Rect& frame) : View(Rect(frame.origin, Size(kWidth, kHeight)))
{
    setBackgroundColor(Qt::transparent);
}

void QVScoreView::setScore(double s)
{
    if (s == m_score)
        return;
    m_score = s;
    if (s < 0) {
        m_scoreImage = Image();
        m_unScoreImage = Image();
    } else {
        if (m_scoreImage.isNull())
            m_scoreImage = imageFromBundleFile(QStringLiteral("star_highlight.png"));
        if (m_unScoreImage.isNull())
            m_unScoreImage = imageFromBundleFile(QStringLiteral("star_dark.png"));
    }
    setNeedsDisplay();
}

QString QVScoreView::scoreText(double score)
{
    const Figures f = figuresFor(score);
    return f.full ? QStringLiteral("10.0") : QString::asprintf("%d.%d", f.whole, f.tenths);
}

void QVScoreView::drawRect(QPainter& painter, const Rect& rect)
{
    View::drawRect(painter, rect);
    if (m_score < 0)
        return;
    const int full = int(m_score * 0.5);
    for (int k = 0; k < full && k < 5; ++k)
        m_scoreImage.draw(painter, Rect(kStarSlot * k, 0, kStarSlot, kHeight));
    if (full < 5) {
        const double r = m_score - 2 * full;
        if (r > 0.09) {
            // The partial star: the dark star's right part and the lit star's
            // left part, each cut from its picture and drawn in the flipped
            // context the stars were designed for.
            const double p = r * 0.5;
            const double w = m_scoreImage.size().width;
            const double h = m_scoreImage.size().height;
            const double cut = 2 + (w - 4) * p;
            drawImagePartFlipped(painter, m_unScoreImage, Rect(cut, 0, w - cut, h),
                                 Rect(kStarSlot * full + kStarSlot * p, 0, kStarSlot - kStarSlot * p, kHeight), rect.height());
            drawImagePartFlipped(painter, m_scoreImage, Rect(0, 0, cut, h),
                                 Rect(kStarSlot * full + 1.3, 0, kStarSlot * p, kHeight), rect.height());
        } else {
            m_unScoreImage.draw(painter, Rect(kStarSlot * full, 0, kStarSlot, kHeight));
        }
        for (int k = full + 1; k < 5; ++k)
            m_unScoreImage.draw(painter, Rect(kStarSlot * k, 0, kStarSlot, kHeight));
    }

    const QColor colour(200, 135, 100);
    const QFont big = fonts::fontWithName(QStringLiteral("Aparajita"), 35);
    const QFont small = fonts::fontWithName(QStringLiteral("Aparajita"), 30);
    // The free serif face that stands in for the score's narrow face is
    // wider; a figure that would not fit its box is drawn smaller instead of
    // being cut.
    auto text = [&](const QString& s, const QFont& font, const Rect& box) {
        QFont fitted = font;
        const double width = QFontMetricsF(font).horizontalAdvance(s);
        if (width > box.width())
            fitted.setPixelSize(std::max(1, int(font.pixelSize() * box.width() / width)));
        drawText(painter, s, fitted, colour, box, TextAlignment::Left, LineBreakMode::TailTruncation, 1);
    };
    const Figures f = figuresFor(m_score);
    if (f.full) {
        text(QStringLiteral("10"), big, Rect(135, 0, 30, 24));
        text(QStringLiteral("."), small, Rect(165, 4, 5, 20));
        text(QStringLiteral("0"), small, Rect(170, 4, 15, 20));
    } else {
        text(QString::asprintf("%d", f.whole), big, Rect(135, 0, 15, 24));
        text(QStringLiteral("."), small, Rect(150, 4, 5, 20));
        text(QString::asprintf("%d", f.tenths), small, Rect(155, 4, 15, 20));
    }
}
