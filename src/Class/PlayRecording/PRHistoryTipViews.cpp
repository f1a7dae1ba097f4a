/*
 * Builds the login strip and the placeholder that takes the list's place, both out of plain kit
 * views. The strip makes its children at construction but gets its text and positions only on
 * joining a superview; its tap runs through doClick to the delegate and then to the login overlay.
 * The placeholder has just an icon until showLoadingView is called, which makes the label, sets
 * the text for the state and places both views.
 */
#include "Class/PlayRecording/PRHistoryTipViews.h"

#include "Class/PersonalCenter/PersonalCenterShell.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {

const QColor kPRTipGrey(120, 121, 124);

} // namespace

PRLoginTipView::PRLoginTipView(int style) : m_style(style)
{
    setClipsToBounds(true);
    setBackgroundColor(Qt::transparent);
    if (style == BoardStyle) {
        setFrame(Rect(0, 0, 376, 46));
        m_backgroundView = new ImageView(bounds());
        m_backgroundView->setImage(
            Image::named(QStringLiteral("History-LoginClick-Bg.png")).resizable(EdgeInsets(5, 5, 5, 5)));
        addSubview(m_backgroundView);
    } else {
        // Any style but BoardStyle ends up here and has no background image, so m_backgroundView
        // stays null and is tested before use.
        setFrame(Rect(0, 0, 500, 52));
    }
    m_textLabel = new Label();
    m_textLabel->setBackgroundColor(Qt::transparent);
    m_textLabel->setFont(platform::ui::fonts::systemFont(18));
    m_textLabel->setTextColor(kPRTipGrey);
    m_textLabel->setNumberOfLines(1);
    m_textLabel->setLineBreakMode(LineBreakMode::TailTruncation);
    addSubview(m_textLabel);
    m_iconView = new ImageView(Image::named(QStringLiteral("Login-Click.png")));
    addSubview(m_iconView);
    m_loginButton = new Button(Rect(0, 0, 86, 26));
    m_loginButton->setBackgroundColor(Qt::transparent);
    m_loginButton->addTarget(this, [this](Control*, const Event*) { doClick(); }, ControlEventTouchUpInside);
    addSubview(m_loginButton);
}

void PRLoginTipView::didMoveToSuperview()
{
    View::didMoveToSuperview();
    // The superview is null when the tip has been taken out; there is nothing to lay out then.
    if (!superview())
        return;
    const bool board = m_style == BoardStyle;
    m_textLabel->setText(board ? QStringLiteral("Hi 登录后可多终端同步")
                               : QStringLiteral("登录后,您的播放记录可在多终端同步"));
    // Sized before it is placed, because the centring needs the text's height: a label 22 high in
    // the 46-high board strip gets y = 12.
    m_textLabel->sizeToFit();
    const double height = bounds().height();
    m_textLabel->setOrigin(Point(board ? 20 : 38, (height - m_textLabel->bounds().height()) / 2));
    m_iconView->setOrigin(Point(board ? 274 : 350, (height - m_iconView->bounds().height()) / 2));
    if (m_backgroundView)
        m_backgroundView->setFrame(bounds());
    // A touch anywhere on the tip logs in.
    m_loginButton->setFrame(bounds());
    bringSubviewToFront(m_loginButton);
}

void PRLoginTipView::doClick()
{
    if (PRLoginTipViewDelegate* delegate = m_delegate.get())
        delegate->loginTipViewDelegateWillShowLoginBoard(this);
    // Asked after the delegate has returned, so the delegate hears of the tap even when a valid
    // user makes the overlay unnecessary.
    if (!UserCenter::shareInstance().currentUserIsValid())
        platform::service<PersonalCenterShell>()->showLoginView();
}

PRLoadingView::PRLoadingView(int style) : View(Rect(0, 0, 376, 150)), m_style(style)
{
    setBackgroundColor(Qt::transparent);
    m_iconView = new ImageView(style == BoardStyle ? Rect(0, 0, 62, 64) : Rect(0, 0, 130, 135));
    m_iconView->setImage(Image::named(QStringLiteral("History-Bg-Icon.png")));
    addSubview(m_iconView);
}

void PRLoadingView::showLoadingView(int state)
{
    // Made on the first call and reused afterwards; textLabel() returns null until then.
    if (!m_textLabel) {
        m_textLabel = new Label();
        m_textLabel->setBackgroundColor(Qt::transparent);
        m_textLabel->setFont(platform::ui::fonts::systemFont(20));
        m_textLabel->setTextColor(kPRTipGrey);
        m_textLabel->setShadowColor(Qt::white);
        m_textLabel->setShadowOffset(Size(0, 1));
        m_textLabel->setNumberOfLines(1);
        addSubview(m_textLabel);
    }
    if (state == 1 || state == kLoading)
        m_textLabel->setText(QStringLiteral("播放记录同步中..."));
    else if (state == kEmpty)
        m_textLabel->setText(QStringLiteral("暂无播放记录"));
    else if (state == kFailed)
        m_textLabel->setText(QStringLiteral("网络不给力，获取播放记录失败"));
    m_textLabel->sizeToFit();
    const Rect box = bounds();
    const Size text = m_textLabel->bounds().size;
    if (m_style == BoardStyle) {
        // In the 150-high box the 64-high icon is centred at y = 55 and ends at 87; a text 24 high
        // is then centred at 121.
        m_iconView->setCenter(Point(box.midX(), box.midY() - 20));
        m_textLabel->setCenter(Point(box.midX(), m_iconView->frame().maxY() + text.height + 10));
    } else {
        const double iconWidth = m_iconView->bounds().width();
        // Icon and text are laid out as a block 310 wide: in a box of 376 the icon starts at x =
        // 33 and ends at 163. Adding half the text's width keeps the text's left edge at 183
        // whatever its length.
        m_iconView->setCenter(Point((box.width() - 310) / 2 + iconWidth / 2, box.midY()));
        m_textLabel->setCenter(Point(m_iconView->frame().maxX() + 20 + text.width / 2, box.midY() + 10));
    }
}
