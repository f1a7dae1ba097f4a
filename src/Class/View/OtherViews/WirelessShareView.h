#pragma once
// One video tile of the wireless share's video and transfer screens
// (152 x 225): the picture with its tick, progress bar and dimming cover,
// the title, the size and the status. A touch that begins and ends on the
// picture without leaving it selects the tile, where the screen allows it.
#include "platform/ui/View.h"

#include <QPointer>

#include <functional>

namespace platform::ui {
class ImageView;
class Label;
class ProgressView;
class Image;
}

class WirelessShareView : public platform::ui::View {
    Q_OBJECT
public:
    explicit WirelessShareView(const platform::ui::Rect& frame);

    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    // Told the tile's index when the tile is tapped; none: taps do nothing.
    void setSelectHandler(std::function<void(int)> handler) { m_onSelect = std::move(handler); }

    platform::ui::ImageView* imageView() const { return m_imageView; }
    platform::ui::ImageView* selectedImageView() const { return m_selectedImageView; }
    platform::ui::ProgressView* progressView() const { return m_progressView; }
    platform::ui::View* coverView() const { return m_coverView; }
    platform::ui::Label* titleLabel() const { return m_titleLabel; }
    platform::ui::Label* sizeLabel() const { return m_sizeLabel; }
    platform::ui::Label* statusLabel() const { return m_statusLabel; }

    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesMoved(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesCancelled(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;

private:
    bool onPicture(const platform::ui::TouchSet& touches) const;

    int m_index = 0;
    bool m_tracksTouch = false;
    std::function<void(int)> m_onSelect;
    platform::ui::ImageView* m_imageView = nullptr;
    platform::ui::ImageView* m_selectedImageView = nullptr;
    platform::ui::ProgressView* m_progressView = nullptr;
    platform::ui::View* m_coverView = nullptr;
    platform::ui::Label* m_titleLabel = nullptr;
    platform::ui::Label* m_sizeLabel = nullptr;
    platform::ui::Label* m_statusLabel = nullptr;
};
