#include "Class/View/CustomNetWorkErrTipView.h"

#include "platform/ui/BundleImage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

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
    addBackgroundView();
    if (type == ConnectionFailureTip)
        addNetworkErr_ConnectionFailureTipView(failedText);
    else if (type == OfflineTip || type == RetryTip)
        addNetworkErr_OfflineTipView(type == OfflineTip);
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
    // Places refer to the centre the tip has when it is made.
    const Point c = center();
    const Rect b = bounds();
    auto* icon = new ImageView(Image::named(QStringLiteral("NoSingle.png")));
    icon->setCenter(Point(c.x, c.y - 80));
    addSubview(icon);

    const QColor text(68, 68, 68);
    const double top = double(int(b.height()) / 2) - 4;
    addSubview(tipLabel(Rect(0, top, b.width(), 22), QStringLiteral("网络连接失败"), text));
    addSubview(tipLabel(Rect(0, top + 28, b.width(), 22),
                        withOffline ? QStringLiteral("试试离线缓存,没网也能看视频") : QStringLiteral("请检查网络后重新再试"),
                        text));

    const double buttonsTop = b.height() / 2 + 66;
    auto* retry = new Button(Rect(withOffline ? 248 : (b.width() - 118) / 2, buttonsTop, 118, 48), ButtonType::Custom);
    retry->setBackgroundImage(Image::named(QStringLiteral("BtnBg-Common.png")).stretchable(10, 22));
    retry->setTitle(QStringLiteral("重新再试"));
    retry->setTitleColor(QColor(96, 97, 97));
    retry->titleLabel()->setShadowOffset(Size(0, 1));
    retry->setTitleShadowColor(QColor(232, 232, 232));
    retry->addTarget(this, &CustomNetWorkErrTipView::reTryButtonClicked, ControlEventTouchUpInside);
    addSubview(retry);
    if (!withOffline)
        return;

    auto* offline = new Button(Rect(98, buttonsTop, 118, 48), ButtonType::Custom);
    offline->setBackgroundImage(Image::named(QStringLiteral("BtnBg-Warm.png")).stretchable(10, 22));
    offline->setTitle(QStringLiteral("离线缓存"));
    offline->setTitleColor(Qt::white);
    offline->titleLabel()->setShadowOffset(Size(0, -1));
    offline->setTitleShadowColor(QColor(110, 12, 7));
    offline->addTarget(this, &CustomNetWorkErrTipView::offlineButtonClicked, ControlEventTouchUpInside);
    addSubview(offline);
}

void CustomNetWorkErrTipView::addNetworkErr_ConnectionFailureTipView(const QString& text)
{
    const Point c = center();
    const Rect b = bounds();
    auto* icon = new ImageView(imageFromBundleFile(QStringLiteral("NetError.png")));
    icon->setCenter(Point(c.x, c.y - 18));
    addSubview(icon);
    addSubview(tipLabel(Rect(0, b.height() / 2 + 30, b.width(), 22),
                        text.isEmpty() ? QStringLiteral("网络不给力啊") : text, Qt::white));
}

void CustomNetWorkErrTipView::offlineButtonClicked(Button*)
{
    if (auto* d = m_delegate.get(); d && d->answers(CustomNetWorkErrTipViewDelegate::Operation::OfflineButtonClicked))
        d->offlineButtonClicked();
}

void CustomNetWorkErrTipView::reTryButtonClicked(Button*)
{
    if (auto* d = m_delegate.get(); d && d->answers(CustomNetWorkErrTipViewDelegate::Operation::ReTryButtonClicked))
        d->reTryButtonClicked();
}
