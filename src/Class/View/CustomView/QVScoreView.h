#pragma once
// A score from 0 to 10 as five stars (two points a star, a partly lit star
// for the rest) followed by the score with one decimal. Always 185 x 36
// points; nothing is drawn until a score of 0 or more is set. Main thread
// only.
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

class QVScoreView : public platform::ui::View {
    Q_OBJECT
public:
    static constexpr double kWidth = 185;
    static constexpr double kHeight = 36;

    // Keeps the frame's origin; the size is fixed.
    explicit QVScoreView(const platform::ui::Rect& frame);

    double score() const { return m_score; }
    void setScore(double score);
    platform::ui::Image scoreImage() const { return m_scoreImage; }
    void setScoreImage(const platform::ui::Image& image) { m_scoreImage = image; }
    platform::ui::Image unScoreImage() const { return m_unScoreImage; }
    void setUnScoreImage(const platform::ui::Image& image) { m_unScoreImage = image; }

    // The text shown for a score: whole number and tenths digit, or "10" and
    // "0" for a full score.
    static QString scoreText(double score);

    void drawRect(QPainter& painter, const platform::ui::Rect& rect) override;

private:
    double m_score = -1;
    platform::ui::Image m_scoreImage;
    platform::ui::Image m_unScoreImage;
};
