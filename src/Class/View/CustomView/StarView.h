#pragma once
// Five star pictures for a score of 0 to 10 (two points a star, the star
// after the full ones lit in proportion to the rest), followed by the score
// in figures: the integer part large (tag 8001), the first decimal small
// (tag 8002). A touch on the stars scores 0, 2, ... 10 and marks the view as
// rated; the owner reads getScore and PostScore. Main thread only.
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <vector>

namespace platform::ui {
class ImageView;
class Label;
}

class StarView : public platform::ui::View {
    Q_OBJECT
public:
    static constexpr int kIntegerTag = 8001;
    static constexpr int kDecimalTag = 8002;
    static constexpr int kExtraTag = 8003;

    // The stars are built when the view is placed in a superview, from its
    // frame at that moment; the frame given here is not used.
    explicit StarView(const platform::ui::Rect& frame = platform::ui::Rect());
    // Built at once with the picture as the empty star.
    StarView(const platform::ui::Rect& frame, const platform::ui::Image& defaultImage);
    ~StarView() override;

    void setupWithFrame(const platform::ui::Rect& rect);
    void setupWithFrameAndDefaultImage(const platform::ui::Rect& rect, const platform::ui::Image& image);
    void addScoreLabel(const QFont& font, int tag);
    void setScore(double score, const platform::ui::Image& highlight);
    platform::ui::Size setScorePart(double score, bool integerPart);
    void resetStarImgs();
    void postscoreWithTouch(double x);

    double getScore() const { return m_score; }
    bool PostScore() const { return m_postScore; }
    void setPostScore(bool on) { m_postScore = on; }
    double starInterval() const { return m_starInterval; }
    void setStarInterval(double gap) { m_starInterval = gap; }
    platform::ui::Image defaultImage() const { return m_defaultImage; }
    void setDefaultImage(const platform::ui::Image& image) { m_defaultImage = image; }
    platform::ui::Label* textLabel() const { return m_textLabel; }
    void setTextLabel(platform::ui::Label* label) { m_textLabel = label; }
    const std::vector<platform::ui::ImageView*>& starImgViewArray() const { return m_stars; }
    platform::ui::ImageView* semiStarImgView() const { return m_semiStar; }

    // The figures shown for a score: the integer and the decimal digit.
    static int integerFigure(double score);
    static int decimalFigure(double score);

    void willMoveToSuperview(platform::ui::View* newSuperview) override;
    void touchesMoved(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;

private:
    std::vector<platform::ui::ImageView*> m_stars;
    platform::ui::Label* m_textLabel = nullptr;  // the owner's; not owned
    bool m_postScore = false;
    double m_score = 0;
    platform::ui::ImageView* m_semiStar = nullptr;
    platform::ui::Rect m_initialFrame;
    platform::ui::Image m_defaultImage;
    double m_starInterval = 0;
};
