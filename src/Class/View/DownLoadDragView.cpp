/*
 * Draws the downloads icon from its own subviews and swaps the picture and title colour with the
 * selected state. A lifted finger goes to the delegate first and then marks the icon selected.
 */
#include "Class/View/DownLoadDragView.h"

#include "modules/LogCenter/LogCenter+PersonalCenter.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

DownLoadDragView::DownLoadDragView(const Rect& frame, const QString& title) : _customImgView(frame)
{
    m_bgImageView = new ImageView(Image::named(QStringLiteral("Channel-Icon-Download-Bg.png")));
    m_bgImageView->setUserInteractionEnabled(false);
    addSubview(m_bgImageView);
    m_downloadImageView = new ImageView(Image::named(QStringLiteral("Channel-Icon-Download-Normal-Bg.png")));
    m_downloadImageView->setUserInteractionEnabled(false);
    addSubview(m_downloadImageView);
    m_downloadIconView = new ImageView(Rect(36, 2, 43, 43));
    m_downloadIconView->setUserInteractionEnabled(false);
    addSubview(m_downloadIconView);
    const Rect b = bounds();
    m_titleLabel = new Label(Rect(8, b.height() - 22, b.width(), 20));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setFont(fonts::systemFont(14));
    m_titleLabel->setBackgroundColor(Qt::transparent);
    m_titleLabel->setText(title);
    addSubview(m_titleLabel);
    // Comes last because it writes to the icon view and the title label, which must exist by then.
    setDownloadDragViewState(false);
}

DownLoadDragView::~DownLoadDragView() = default;

void DownLoadDragView::setBSelected(bool selected)
{
    m_selected = selected;
    setDownloadDragViewState(selected);
}

// Changes the look only; m_selected is left to setBSelected.
void DownLoadDragView::setDownloadDragViewState(bool selected)
{
    m_downloadIconView->setImage(Image::named(selected ? QStringLiteral("Channel-Icon-Download-Highlighted.png")
                                                       : QStringLiteral("Channel-Icon-Download-Normal.png")));
    m_titleLabel->setTextColor(selected ? kTitleSelectedColor : kTitleNormalColor);
}

void DownLoadDragView::touchesEnded(const TouchSet&, const Event*)
{
    QPointer<DownLoadDragView> self(this);
    // The call may delete this view, hence the QPointer above. The event is logged only when there
    // is a delegate to take the tap.
    if (DownLoadDragViewDelegate* d = delegate()) {
        d->downLoadDragViewTouched(this);
        LogCenterPersonalCenterExtend::loggingEnterDownloadEventWithActivity(true);
    }
    // Skipped when the delegate has already selected the icon or deleted it.
    if (self && !m_selected)
        setBSelected(true);
}
