/*
 * Builds the panel for a failed connection and keeps its parts in place. The type given to the
 * constructor picks the parts; the offline looks get their frames from layoutSubviews(), worked
 * out from the bounds, while the connection-failure look is placed once, when built. Button taps
 * go on to the delegate if one is set and answers that operation. A page puts up the retry look
 * with addRetryTip() and takes it down with removeRetryTip().
 */
#include "Class/View/CustomNetWorkErrTipView.h"

#include "platform/ui/BundleImage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>
#include <utility>

using namespace platform::ui;

namespace {
Label* tipLabel(const Rect& frame, const QString& text, const QColor& colour)
{
    auto* label = new Label(frame);
    label->setBackgroundColor(Qt::transparent);
    label->setFont(fonts::systemFont(18));
    label->setTextAlignment(TextAlignment::Center);
    label->setTextColor(colour);
    label->setText(text);
    return label;
}
} // namespace

CustomNetWorkErrTipView::CustomNetWorkErrTipView(const Rect& frame) : View(frame)
{
}

CustomNetWorkErrTipView::CustomNetWorkErrTipView(const Rect& frame, int type, const QString& failedText)
    : View(frame), m_eType(type)
{
    // Reads m_eType, which the initialiser list has already set, and adds a picture for the
    // connection-failure look alone.
    addBackgroundView();
    if (type == ConnectionFailureTip)
        addNetworkErr_ConnectionFailureTipView(failedText);
    else if (type == OfflineTip || type == RetryTip)
        addNetworkErr_OfflineTipView(type == OfflineTip);
}

CustomNetWorkErrTipView* CustomNetWorkErrTipView::addRetryTip(View* parent, Point centre,
                                                              CustomNetWorkErrTipViewDelegate* delegate, Size size)
{
    auto* tip = new CustomNetWorkErrTipView(Rect(Point(0, 0), size), RetryTip, QString());
    tip->setCenter(centre);
    tip->setDelegate(delegate);
    parent->addSubview(tip);
    return tip;
}

void CustomNetWorkErrTipView::removeRetryTip(QPointer<CustomNetWorkErrTipView>& tip)
{
    if (CustomNetWorkErrTipView* gone = tip.data()) {
        // The caller's pointer is cleared before the view is detached, so code that runs during
        // the removal already finds it null, and a second call does nothing.
        tip = nullptr;
        gone->removeFromSuperview();
        gone->deleteLater();
    }
}

void CustomNetWorkErrTipView::addBackgroundView()
{
    if (m_eType != ConnectionFailureTip)
        return;
    const Image picture = imageFromBundleFile(QStringLiteral("offlineBg.png"));
    auto* bg = new ImageView(bounds());
    bg->setImage(picture.isNull() ? Image() : picture.stretchable(44, 44));
    insertSubview(bg, 0);
}

void CustomNetWorkErrTipView::addNetworkErr_OfflineTipView(bool withOffline)
{
    const Rect b = bounds();
    auto* icon = new ImageView(Image::named(QStringLiteral("NoSingle.png")));
    m_icon = icon;
    addSubview(icon);

    const QColor text(68, 68, 68);
    m_title = tipLabel(Rect(0, 0, b.width(), 22), QStringLiteral("网络连接失败"), text);
    addSubview(m_title);
    m_subtitle = tipLabel(Rect(0, 0, b.width(), 22),
                          withOffline ? QStringLiteral("试试离线缓存,没网也能看视频") : QStringLiteral("请检查网络后重新再试"),
                          text);
    addSubview(m_subtitle);

    if (withOffline) {
        auto* offline = new Button(Rect(98, 0, 118, 48), ButtonType::Custom);
        offline->setBackgroundImage(Image::named(QStringLiteral("BtnBg-Warm.png")).stretchable(10, 22));
        offline->setTitle(QStringLiteral("离线缓存"));
        offline->setTitleColor(Qt::white);
        offline->titleLabel()->setShadowOffset(Size(0, -1));
        offline->setTitleShadowColor(QColor(110, 12, 7));
        offline->addTarget(this, &CustomNetWorkErrTipView::offlineButtonClicked, ControlEventTouchUpInside);
        // Stays null for the retry look; layoutSubviews() tells the one-button arrangement from
        // the two-button one by this pointer.
        m_offlineButton = offline;
        addSubview(offline);
    }

    auto* retry = new Button(Rect(248, 0, 118, 48), ButtonType::Custom);
    retry->setBackgroundImage(Image::named(QStringLiteral("BtnBg-Common.png")).stretchable(10, 22));
    retry->setTitle(QStringLiteral("重新再试"));
    retry->setTitleColor(QColor(96, 97, 97));
    retry->titleLabel()->setShadowOffset(Size(0, 1));
    retry->setTitleShadowColor(QColor(232, 232, 232));
    retry->addTarget(this, &CustomNetWorkErrTipView::reTryButtonClicked, ControlEventTouchUpInside);
    m_retryButton = retry;
    addSubview(retry);
    // The frames above carry only sizes and provisional positions. This call sets the real ones,
    // so it must come after the parts are stored in their members.
    layoutSubviews();
}

void CustomNetWorkErrTipView::layoutSubviews()
{
    View::layoutSubviews();
    // A view made from a frame alone also has type 0, the same as OfflineTip, but no parts; the
    // icon check keeps it out of the placement below.
    if ((m_eType != OfflineTip && m_eType != RetryTip) || !m_icon)
        return;
    // Around the middle: the icon above, the two lines, then the buttons;
    // with less room than that takes, the lines and the buttons alone.
    const Rect b = bounds();
    const double middle = std::trunc(b.height() / 2);
    // At a height of 300 the middle is 150: icon centred at 70, lines at 146 and 174, buttons from
    // 216 to 264. At 120 the icon is hidden, the lines start at 5 and 33, and the buttons run from
    // 65 to 113.
    const bool whole = b.height() >= kOfflineTipContentHeight;
    m_icon->setHidden(!whole);
    m_icon->setCenter(Point(b.width() / 2, middle - 80));
    const double titleTop = whole ? middle - 4 : middle - 55;
    const double buttonsTop = whole ? b.height() / 2 + 66 : middle + 5;
    // The second line starts 28 points below the first, which leaves a gap of 6 between the
    // 22-point labels.
    for (auto [label, top] : {std::pair{m_title.data(), titleTop}, std::pair{m_subtitle.data(), titleTop + 28}})
        if (label)
            label->setFrame(Rect(0, top, b.width(), 22));
    if (!m_offlineButton) {
        // The try-again button alone, in the middle.
        if (m_retryButton)
            m_retryButton->setFrame(Rect((b.width() - 118) / 2, buttonsTop, 118, 48));
        return;
    }
    // The two buttons side by side under the middle, 32 points apart.
    const double left = std::trunc(b.width() / 2) - 132;
    m_offlineButton->setFrame(Rect(left, buttonsTop, 118, 48));
    if (m_retryButton)
        m_retryButton->setFrame(Rect(left + 150, buttonsTop, 118, 48));
}

void CustomNetWorkErrTipView::addNetworkErr_ConnectionFailureTipView(const QString& text)
{
    const Point c = center();
    const Rect b = bounds();
    auto* icon = new ImageView(imageFromBundleFile(QStringLiteral("NetError.png")));
    icon->setCenter(Point(c.x, c.y - 18));
    addSubview(icon);
    // An empty text falls back to the built-in message, so the panel does not come up without
    // words.
    addSubview(tipLabel(Rect(0, b.height() / 2 + 30, b.width(), 22),
                        text.isEmpty() ? QStringLiteral("网络不给力啊") : text, Qt::white));
}

void CustomNetWorkErrTipView::offlineButtonClicked(Button*)
{
    // With no delegate, or one that declines this operation, the tap does nothing.
    if (auto* d = m_delegate.get(); d && d->answers(CustomNetWorkErrTipViewDelegate::Operation::OfflineButtonClicked))
        d->offlineButtonClicked();
}

void CustomNetWorkErrTipView::reTryButtonClicked(Button*)
{
    if (auto* d = m_delegate.get(); d && d->answers(CustomNetWorkErrTipViewDelegate::Operation::ReTryButtonClicked))
        d->reTryButtonClicked();
}
