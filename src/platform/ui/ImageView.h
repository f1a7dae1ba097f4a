#pragma once
// An image view: draws its image as its content mode says, shows the
// highlighted image while highlighted, and can play a list of images as
// frames on the platform clock (an endless play rests while the view is
// painted nowhere).
#include "platform/ui/Image.h"
#include "platform/ui/OnScreenTimer.h"
#include "platform/ui/View.h"

#include <vector>

namespace platform::ui {

class ImageView : public View {
    Q_OBJECT
public:
    explicit ImageView(const Rect& frame = Rect());
    // A view the size of the image.
    explicit ImageView(const Image& image);
    ~ImageView() override;

    Image image() const { return m_image; }
    void setImage(const Image& image);
    Image highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(const Image& image);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    std::vector<Image> animationImages() const { return m_animationImages; }
    void setAnimationImages(std::vector<Image> images);
    // Seconds for one pass over the frames; 0 means 1/30 s a frame.
    double animationDuration() const { return m_animationDuration; }
    void setAnimationDuration(double seconds) { m_animationDuration = seconds; }
    // 0 repeats for ever.
    int animationRepeatCount() const { return m_repeatCount; }
    void setAnimationRepeatCount(int count) { m_repeatCount = count; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_timer.isStarted(); }
    // The frame shown now, from the clock; -1 when not animating.
    int currentFrameIndex() const;
    // Whether the frame timer is scheduled now: an endless play whose view
    // is painted nowhere rests until the view is drawn again.
    bool isAnimationTicking() const { return m_timer.isTicking(); }

    // The image drawn now (a frame while animating).
    Image displayedImage() const;
    Size sizeThatFits(Size size) const override;
    void drawRect(QPainter& painter, const Rect& rect) override;
    OwnDrawing ownDrawing() const override;

private:
    void advanceFrame();
    double frameSeconds() const;

    Image m_image;
    Image m_highlightedImage;
    bool m_highlighted = false;
    std::vector<Image> m_animationImages;
    double m_animationDuration = 0;
    int m_repeatCount = 0;
    OnScreenTimer m_timer{*this};
};

// Draws an image into a rectangle the way a content mode places it.
void drawImageWithContentMode(QPainter& painter, const Image& image, const Rect& bounds, ContentMode mode);

} // namespace platform::ui
