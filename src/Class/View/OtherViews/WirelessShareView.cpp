#include "Class/View/OtherViews/WirelessShareView.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Responder.h"

using namespace platform::ui;

namespace {
const Rect kWirelessShareTilePicture(25, 4, 120, 165);
}

WirelessShareView::WirelessShareView(const Rect& frame)
    : View(frame)
{
    setBackgroundColor(Qt::transparent);
    // Posters come in either orientation: the upright frame is filled
    // without squeezing the picture, what lies beyond it is cut off.
    m_imageView = new ImageView(kWirelessShareTilePicture);
    m_imageView->setContentMode(ContentMode::ScaleAspectFill);
    m_imageView->setClipsToBounds(true);
    addSubview(m_imageView);

    m_coverView = new View(kWirelessShareTilePicture);
    m_coverView->setBackgroundColor(QColor(0, 0, 0, 128));
    m_coverView->setUserInteractionEnabled(false);
    addSubview(m_coverView);

    m_progressView = new ProgressView(Rect(27, 4 + 165 - 10, 116, 8));
    m_progressView->setProgressTintColor(QColor(110, 180, 40));
    m_progressView->setTrackTintColor(QColor(20, 20, 22, 170));
    m_progressView->setHidden(true);
    addSubview(m_progressView);

    m_selectedImageView = new ImageView(Rect(25 + 120 - 30, 4 + 165 - 30, 26, 26));
    m_selectedImageView->setImage(Image::named(QStringLiteral("Checkbox2-Selected.png")));
    m_selectedImageView->setHidden(true);
    addSubview(m_selectedImageView);

    const QColor grey(110, 112, 116);
    m_titleLabel = new Label(Rect(20, 174, 130, 20));
    m_titleLabel->setFont(platform::ui::fonts::systemFont(16));
    m_titleLabel->setTextColor(grey);
    m_titleLabel->setNumberOfLines(1);
    m_titleLabel->setBackgroundColor(Qt::transparent);
    addSubview(m_titleLabel);

    m_sizeLabel = new Label(Rect(20, 198, 60, 18));
    m_sizeLabel->setFont(platform::ui::fonts::systemFont(14));
    m_sizeLabel->setTextColor(grey);
    m_sizeLabel->setBackgroundColor(Qt::transparent);
    addSubview(m_sizeLabel);

    m_statusLabel = new Label(Rect(70, 198, 80, 18));
    m_statusLabel->setFont(platform::ui::fonts::systemFont(14));
    m_statusLabel->setTextColor(grey);
    m_statusLabel->setTextAlignment(TextAlignment::Right);
    m_statusLabel->setBackgroundColor(Qt::transparent);
    addSubview(m_statusLabel);
}

bool WirelessShareView::onPicture(const TouchSet& touches) const
{
    const Touch* touch = touches.anyObject();
    return touch && m_imageView->frame().contains(touch->locationInView(this));
}

void WirelessShareView::touchesBegan(const TouchSet& touches, const Event* event)
{
    m_tracksTouch = m_onSelect && onPicture(touches);
    if (!m_tracksTouch)
        View::touchesBegan(touches, event);
}

void WirelessShareView::touchesMoved(const TouchSet& touches, const Event* event)
{
    if (m_tracksTouch && !onPicture(touches))
        m_tracksTouch = false;
    View::touchesMoved(touches, event);
}

void WirelessShareView::touchesEnded(const TouchSet& touches, const Event* event)
{
    const bool selects = m_tracksTouch && onPicture(touches);
    m_tracksTouch = false;
    if (selects && m_onSelect) {
        m_onSelect(m_index);
        return;
    }
    View::touchesEnded(touches, event);
}

void WirelessShareView::touchesCancelled(const TouchSet& touches, const Event* event)
{
    m_tracksTouch = false;
    View::touchesCancelled(touches, event);
}
