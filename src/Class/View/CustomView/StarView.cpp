/*
 * Builds five star pictures and three labels, then shows a score by swapping pictures, laying one
 * clipped star over the first star that is not full, and widening the view for the figures. Setup
 * has to come before setScore, because it fills the star list and records the frame that setScore
 * starts from. Touches pass through postscoreWithTouch, which turns a position into a score and
 * hands it to setScore.
 */
#include "Class/View/CustomView/StarView.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>

using namespace platform::ui;

StarView::StarView(const Rect&) : View(Rect())
{
    // The setup reads this gap, so another value has to be set before the view is placed.
    m_starInterval = 5;
}

StarView::StarView(const Rect& frame, const Image& defaultImage) : View(Rect())
{
    setupWithFrameAndDefaultImage(frame, defaultImage);
}

StarView::~StarView()
{
    // The partial star is ours while it is out of the view.
    if (m_semiStar && !m_semiStar->superview())
        delete m_semiStar;
}

void StarView::willMoveToSuperview(View* newSuperview)
{
    // Null means the view is being taken out, and then nothing is built.
    if (newSuperview)
        setupWithFrame(frame());
}

void StarView::setupWithFrame(const Rect& rect)
{
    setupWithFrameAndDefaultImage(rect, Image::named(QStringLiteral("star_dark.png")));
}

void StarView::setupWithFrameAndDefaultImage(const Rect& rect, const Image& image)
{
    const double w = image.size().width;
    const double h = image.size().height;
    const double g = m_starInterval;
    m_stars.clear();
    m_defaultImage = image;
    // Only the origin of rect counts. A picture 20 wide with a gap of 5 gives a width of 120 and
    // stars at 0, 25, 50, 75 and 100.
    setFrame(Rect(rect.x(), rect.y(), 5 * w + 4 * g, h));
    setBackgroundColor(Qt::transparent);
    for (int i = 0; i < 5; ++i) {
        auto* star = new ImageView(Rect(i * (w + g), 0, w, h));
        star->setImage(image);
        addSubview(star);
        m_stars.push_back(star);
    }
    // Kept because setScore later widens the frame to hold the figures.
    m_initialFrame = frame();
    addScoreLabel(fonts::fontWithName(QStringLiteral("Aparajita"), 32), kIntegerTag);
    addScoreLabel(fonts::fontWithName(QStringLiteral("Aparajita"), 20), kDecimalTag);
    addScoreLabel(fonts::fontWithName(QStringLiteral("Aparajita"), 20), kExtraTag);
}

void StarView::addScoreLabel(const QFont& font, int tag)
{
    auto* label = new Label(Rect(0, 0, 0, frame().height()));
    label->setBackgroundColor(Qt::transparent);
    label->setTextAlignment(TextAlignment::Center);
    label->setTextColor(Qt::red);
    label->setFont(font);
    label->setTag(tag);
    addSubview(label);
}

int StarView::integerFigure(double score)
{
    const int n = int(score);
    const float p = (float(score) - float(n)) * 100.0f;
    // From 95 hundredths up the figure carries: 7.96 shows 8, while 7.5 shows 7.
    return p >= 95 ? n + 1 : n;
}

int StarView::decimalFigure(double score)
{
    const int n = int(score);
    const float p = (float(score) - float(n)) * 100.0f;
    // integerFigure has carried in this case, so 7.96 reads 8.0.
    if (p >= 95)
        return 0;
    const int q = int(p);
    // Rounds on the second decimal: 7.46 gives 5 and 7.42 gives 4.
    return q / 10 + ((q % 10 > 4 && q < 90) ? 1 : 0);
}

// Returns the size of the new text, which setScore uses to place the label and widen the view;
// without the label the size is empty.
Size StarView::setScorePart(double score, bool integerPart)
{
    auto* label = qobject_cast<Label*>(viewWithTag(integerPart ? kIntegerTag : kDecimalTag));
    if (!label)
        return Size();
    label->setText(integerPart ? QString::asprintf("%d", integerFigure(score))
                               : QString::asprintf(".%d", decimalFigure(score)));
    return textSize(label->text(), label->font(), Size(1000, 1000));
}

void StarView::setScore(double s, const Image& highlight)
{
    m_score = s;
    const int n = int(s);
    const int f = n / 2;
    for (int i = 0; i < int(m_stars.size()); ++i)
        m_stars[size_t(i)]->setImage(i < f ? highlight : m_defaultImage);
    // What is left after the full stars, from 0 to just under 2. For 7.5, f is 3 and r is 1.5, so
    // the fourth star is lit over 75 percent of its width.
    const double r = s - 2 * f;
    if (n <= 9 && r > 0.01 && f < int(m_stars.size())) {
        if (!m_semiStar)
            m_semiStar = new ImageView(Rect());
        const Rect star = m_stars[size_t(f)]->frame();
        m_semiStar->setFrame(Rect(star.x(), star.y(), r / 2 * star.width(), star.height()));
        m_semiStar->setClipsToBounds(true);
        // Left alignment with clipping cuts the picture off at the right instead of squeezing it.
        m_semiStar->setContentMode(ContentMode::Left);
        m_semiStar->setImage(highlight);
        // Added on each use, since resetStarImgs may have taken it out of the view.
        addSubview(m_semiStar);
    } else if (m_semiStar) {
        m_semiStar->setFrame(Rect());
    }
    setFrame(m_initialFrame);
    const double W = m_initialFrame.width();
    const double H = m_initialFrame.height();

    const Size s1 = setScorePart(s, true);
    if (View* l = viewWithTag(kIntegerTag)) {
        const double y = s1.height >= H ? 6 : (H - std::trunc(s1.height)) + 6;
        l->setFrame(Rect(W + 10, y, s1.width, H + 1));
    }
    // The decimal label is placed at the view's current width, so this has to come first. With W
    // 105 and an integer 16 wide, the decimal starts at 131.
    setSize(Size(W + 10 + s1.width, H));

    const Size s2 = setScorePart(s, false);
    if (View* l = viewWithTag(kDecimalTag)) {
        l->setFrame(Rect(frame().width(), l->frame().height() * 0.25 + 2, s2.width, s2.height));
    }
    setSize(Size(frame().width() + s2.width, H));
}

void StarView::resetStarImgs()
{
    for (ImageView* star : m_stars)
        star->setImage(m_defaultImage);
    if (m_semiStar)
        m_semiStar->removeFromSuperview();
    // A null highlight is enough, because a score of 0 lights no star.
    setScore(0, Image());
    m_postScore = false;
    if (auto* extra = qobject_cast<Label*>(viewWithTag(kExtraTag)))
        extra->setText(QString());
    if (m_textLabel)
        m_textLabel->setText(QStringLiteral("欢迎评分"));
}

void StarView::postscoreWithTouch(double x)
{
    // The bands are counted in picture widths: at 20 wide, x = 30 scores 4 and x = 90 scores 10.
    const double a = m_defaultImage.size().width;
    double score = 0;
    bool banded = true;
    if (x < 5)
        score = 0;
    else if (x > 5 && x < a)
        score = 2;
    else if (x > a && x < 2 * a)
        score = 4;
    else if (x > 2 * a && x < 3 * a)
        score = 6;
    else if (x > 3 * a && x < 4 * a)
        score = 8;
    else if (x > 4 * a)
        score = 10;
    else
        banded = false;  // exactly on a band's edge
    if (banded && m_textLabel)
        m_textLabel->setText(QStringLiteral("谢谢评分！"));
    setScore(score, Image::named(QStringLiteral("blue star 17-17.png")));
    // Tells a rating of 0 apart from no rating, as getScore gives 0 for both.
    m_postScore = true;
}

void StarView::touchesMoved(const TouchSet& touches, const Event*)
{
    if (Touch* t = touches.anyObject())
        postscoreWithTouch(t->locationInView(this).x);
}

void StarView::touchesEnded(const TouchSet& touches, const Event*)
{
    if (Touch* t = touches.anyObject())
        postscoreWithTouch(t->locationInView(this).x);
}
