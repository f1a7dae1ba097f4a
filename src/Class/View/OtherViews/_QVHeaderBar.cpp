#include "Class/View/OtherViews/_QVHeaderBar.h"

#include "modules/LogCenter/LogCenter+Browsing.h"
#include "modules/LogCenter/LogCenter+InitExtend.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewController.h"

#include <cmath>

using namespace platform::ui;

namespace {

HeaderBarServices* g_services = nullptr;
const bool kCloseAnimated = true;

constexpr int kBackgroundTag = 50000;
constexpr int kTitleViewTag = 40001;
constexpr int kTitleLabelTag = 40002;

const char* kClosePersonalCenter = "kNSNotificationClosePersonalCenter";

// The Objective-C NSNumber NO that the bar posts as object.
const bool kNo = false;

QColor rgb(double r, double g, double b)
{
    return QColor::fromRgbF(r, g, b);
}

// A picture of the bundle, or a plain fill when the bundle has none.
void setPictureOrFill(View* view, const QString& name, const QColor& fill)
{
    const Image image = Image::named(name);
    if (auto* iv = dynamic_cast<ImageView*>(view); iv && !image.isNull())
        iv->setImage(image);
    else
        view->setBackgroundColor(fill);
}

Button* barButton(const Rect& frame, const QString& picture, const QString& title, const QColor& titleColour,
                  const QColor& shadow)
{
    auto* b = new Button(frame);
    b->setImage(Image::named(picture));
    b->setTitle(title);
    b->titleLabel()->setFont(fonts::systemFont(17));
    b->setTitleColor(titleColour);
    b->setTitleShadowColor(shadow);
    b->titleLabel()->setShadowOffset(Size(0, 1));
    return b;
}

} // namespace

HeaderBarServices* HeaderBarServices::shared() { return g_services; }
void HeaderBarServices::setShared(HeaderBarServices* services) { g_services = services; }

const void* personalCenterCloseAnimatedObject()
{
    return &kCloseAnimated;
}

_QVHeaderBar::_QVHeaderBar(const QString& title, const Image& icon, int type) : View(Rect(0, 0, 1024, 56)), m_type(type)
{
    m_bSearchFieldShow = type == 0 || type == 1 || type == 4;
    addBackground();
    switch (type) {
    case 0:
    case 1:
        addLogo();
        addSearchAndHistoryButtons();
        addPersonalCenterButton();
        break;
    case 2:
    case 3:
    case 5:
        addBackButton();
        break;
    case 4:
        addBackButton();
        break;
    default:
        break;
    }
    addChannelTitleView(icon, title);
    auto& centre = platform::NotificationCenter::defaultCenter();
    const platform::GuardRef guard = m_guard.ref();
    if (type == 0 || type == 1)
        m_observers.push_back(centre.addObserver(kClosePersonalCenter, nullptr,
                                                 [this, guard](const platform::Notification& n) {
                                                     if (guard)
                                                         closePersonalCenter(n);
                                                 }));
}

_QVHeaderBar::~_QVHeaderBar()
{
    m_observers.clear();
    if (m_personalCenterController) {
        if (m_personalCenterController->isViewLoaded())
            m_personalCenterController->view()->removeFromSuperview();
        delete m_personalCenterController.data();
    }
}

void _QVHeaderBar::addBackground()
{
    auto* bg = new ImageView(Rect(0, 0, 1024, 56));
    bg->setTag(kBackgroundTag);
    setPictureOrFill(bg, m_type == 5 ? "MyspaceTopBar-Bg.png" : "TopBar-Bg.png",
                     m_type == 5 ? QColor(226, 222, 216) : QColor(236, 237, 239));
    insertSubview(bg, 0);
}

void _QVHeaderBar::addLogo()
{
    auto* logo = new ImageView(Rect(17, 6, 159, 46));
    const Image image = Image::named("logo-horizontal.png");
    if (!image.isNull()) {
        logo->setImage(image);
    } else {
        auto* text = new Label(Rect(0, 0, 159, 46));
        text->setText(QStringLiteral("NIMB"));
        text->setFont(fonts::boldSystemFont(28));
        text->setTextColor(QColor(200, 40, 40));
        text->setBackgroundColor(Qt::transparent);
        logo->addSubview(text);
    }
    addSubview(logo);
}

void _QVHeaderBar::addSearchAndHistoryButtons()
{
    const QColor colour = rgb(0.30, 0.31, 0.31), shadow = rgb(0.83, 0.83, 0.83);
    m_searchBtn = barButton(Rect(704, 12, 80, 30), "Icon-Search-Normal.png", QStringLiteral("  搜索"), colour, shadow);
    m_searchBtn->addTarget(this, &_QVHeaderBar::searchBtnOnClick, ControlEventTouchUpInside);
    addSubview(m_searchBtn);
    m_playHistoryBtn =
        barButton(Rect(800, 12, 115, 32), "Icon-History-Normal.png", QStringLiteral("  播放记录"), colour, shadow);
    m_playHistoryBtn->setExclusiveTouch(true);
    m_playHistoryBtn->addTarget(this, &_QVHeaderBar::historyBtnDidClick, ControlEventTouchUpInside);
    addSubview(m_playHistoryBtn);
}

void _QVHeaderBar::addPersonalCenterButton()
{
    m_personalCenterBtn = barButton(Rect(924, 0, 100, 53), "Icon-User-Normal.png", QStringLiteral("  空间"),
                                    rgb(0.96, 0.96, 0.96), rgb(0.68, 0.14, 0.14));
    const Image bg = Image::named("HomepageTopbar-Bg-User.png");
    if (!bg.isNull())
        m_personalCenterBtn->setBackgroundImage(bg);
    else
        m_personalCenterBtn->setBackgroundColor(QColor(190, 50, 45));
    m_personalCenterBtn->setImageEdgeInsets(EdgeInsets(0, 9, 0, 0));
    m_personalCenterBtn->setExclusiveTouch(true);
    m_personalCenterBtn->addTarget(this, &_QVHeaderBar::personalCenterBtnTouchUpInside, ControlEventTouchUpInside);
    addSubview(m_personalCenterBtn);
}

void _QVHeaderBar::addBackButton()
{
    if (m_type == 4) {
        m_backBtn = new Button(Rect(15, 5, 100, 45));
        m_backBtn->setBackgroundImage(Image::named("BtnBg-Common.png"));
        m_backBtn->setTitle(QStringLiteral("取消"));
        m_backBtn->titleLabel()->setFont(fonts::boldSystemFont(18));
        m_backBtn->setTitleColor(QColor(96, 97, 97));
        m_backBtn->setTitleShadowColor(QColor(232, 232, 232));
        m_backBtn->addTarget(this, &_QVHeaderBar::backBtnTouchUpInside, ControlEventTouchUpInside);
    } else {
        m_backBtn = new Button(Rect(0, 5, 100, 44));
        m_backBtn->setImage(Image::named("Back.png"));
        if (m_type == 5)
            m_backBtn->addTarget(this, &_QVHeaderBar::personalCenterBackBtnTouched, ControlEventTouchUpInside);
        else
            m_backBtn->addTarget(this, &_QVHeaderBar::backBtnTouchUpInside, ControlEventTouchUpInside);
    }
    m_backBtn->setExclusiveTouch(true);
    addSubview(m_backBtn);
}

QFont _QVHeaderBar::titleFontFor(bool detailPage)
{
    return fonts::fontWithName(QStringLiteral("Arial"), detailPage ? 20 : 22);
}

QFont _QVHeaderBar::titleFont() const
{
    // Only the detail page uses type 3.
    return titleFontFor(m_type == 3);
}

void _QVHeaderBar::addChannelTitleView(const Image& icon, const QString& title)
{
    const double iconWidth = icon.isNull() ? 0 : icon.size().width;
    double titleWidth = title.isEmpty() ? 0 : textSize(title, titleFont()).width;
    if (m_titleMaxWidth != -1)
        titleWidth = std::min(std::trunc(titleWidth), double(m_titleMaxWidth));
    const double width = iconWidth > 0.001 ? iconWidth : titleWidth;
    View* titleView = viewWithTag(kTitleViewTag);
    if (!titleView) {
        titleView = new View(Rect(0, 0, width, bounds().height()));
        titleView->setCenter(Point(bounds().width() * 0.5, std::floor(bounds().height() / 2)));
        titleView->setFrame(Rect(std::trunc(titleView->frame().x()), 0, width, bounds().height()));
        titleView->setTag(kTitleViewTag);
        titleView->setBackgroundColor(Qt::transparent);
        addSubview(titleView);
    }
    if (!icon.isNull()) {
        m_iconImageView = new ImageView(icon);
        m_iconImageView->setFrame(Rect(0, 2, icon.size().width, icon.size().height));
        titleView->addSubview(m_iconImageView);
        return;
    }
    auto* label = new Label(Rect(0, -2, titleView->bounds().width(), titleView->bounds().height()));
    label->setTag(kTitleLabelTag);
    label->setAutoresizingMask(AutoresizingFlexibleWidth);
    label->setTextAlignment(TextAlignment::Center);
    label->setBackgroundColor(Qt::transparent);
    label->setTextColor(QColor(56, 56, 56));
    label->setShadowColor(QColor(198, 200, 203));
    label->setShadowOffset(Size(0, 1));
    label->setFont(titleFont());
    label->setText(title);
    titleView->addSubview(label);
}

void _QVHeaderBar::setTitle(const QString& title)
{
    auto* label = dynamic_cast<Label*>(viewWithTag(kTitleLabelTag));
    if (!label || label->text() == title)
        return;
    label->setFont(titleFont());
    label->setText(title);
    if (title.isEmpty())
        return;
    View* titleView = viewWithTag(kTitleViewTag);
    if (!titleView)
        return;
    const double width = std::min(textSize(title, titleFont()).width + 8, 500.0);
    const Rect f = titleView->frame();
    titleView->setFrame(Rect(std::trunc((bounds().width() - width) * 0.5), f.y(), width, f.height()));
}

void _QVHeaderBar::backBtnShow(bool show)
{
    if (show && !m_backBtn)
        addBackButton();
    if (m_backBtn)
        m_backBtn->setHidden(!show);
}

void _QVHeaderBar::searchBtnOnClick()
{
    QVHeaderBarDelegate* d = m_delegate.get();
    if (d && d->conformsToQVHeaderBarDelegate() && d->answersSearchBtnOnClick()) {
        // On the next pass of the main loop, after the tap has ended.
        platform::GuardedPtr<QVHeaderBarDelegate> target = m_delegate;
        platform::mainthread::async(target.ref(), [target] {
            if (QVHeaderBarDelegate* t = target.get())
                t->searchBtnOnClick(nullptr);
        });
    }
    LogCenterSearchExtend::loggingEnterSearchViewEvent();
}

void _QVHeaderBar::historyBtnDidClick()
{
    if (HeaderBarServices* s = HeaderBarServices::shared())
        s->showPlayRecordingBoard();
    platform::NotificationCenter::defaultCenter().post(kNSNotificationDidShowPlayRecord);
    LogCenterPlayingHistory::loggingPlayingHistoryTapHistoryButtonOnNavBar();
}

void _QVHeaderBar::personalCenterBtnTouchUpInside()
{
    openPersonalCenterWithAnimated(true);
    LogCenterInitExtend::loggingNavigateToPersonalPage();
}

void _QVHeaderBar::backBtnTouchUpInside()
{
    QVHeaderBarDelegate* d = m_delegate.get();
    if (d && d->answersBackButtonDidClick())
        d->backButtonDidClick(m_backBtn);
}

void _QVHeaderBar::personalCenterBackBtnTouched()
{
    platform::NotificationCenter::defaultCenter().post(kClosePersonalCenter, personalCenterCloseAnimatedObject());
}

void _QVHeaderBar::openPersonalCenterWithAnimated(bool animated)
{
    HeaderBarServices* s = HeaderBarServices::shared();
    if (!s)
        return;
    s->pauseSharedPlayer();
    if (!m_personalCenterController)
        m_personalCenterController = s->makePersonalCenterController();
    if (!m_personalCenterController)
        return;
    View* host = s->tabBarView();
    View* pcView = m_personalCenterController->view();
    pcView->setFrame(Rect(0, 20, 1024, 692));
    if (host) {
        if (View* drag = s->downloadDragView(); drag && drag->superview() == host)
            host->insertSubviewBelow(pcView, drag);
        else
            host->addSubview(pcView);
    }
    m_bPersonalCenterShowing = true;
    platform::NotificationCenter::defaultCenter().post(kNSNotificationDidShowPersonalCenter, &kNo);
    if (!animated)
        return;
    pcView->setFrame(Rect(1024, 20, 1024, 692));
    if (m_personalCenterBtn)
        m_personalCenterBtn->setEnabled(false);
    const platform::GuardRef guard = m_guard.ref();
    QPointer<View> moving = pcView;
    View::animate(
        0.3, [moving] { if (moving) moving->setFrame(Rect(0, 20, 1024, 692)); },
        [this, guard](bool) {
            if (guard && m_personalCenterBtn)
                m_personalCenterBtn->setEnabled(true);
        });
}

void _QVHeaderBar::removePersonalCenter()
{
    if (m_personalCenterController) {
        if (m_personalCenterController->isViewLoaded())
            m_personalCenterController->view()->removeFromSuperview();
        m_personalCenterController->deleteLater();
    }
    m_personalCenterController = nullptr;
}

void _QVHeaderBar::closePersonalCenter(const platform::Notification& note)
{
    if (!m_bPersonalCenterShowing)
        return;
    if (HeaderBarServices* s = HeaderBarServices::shared())
        s->closePersonalCenterDetailPage();
    auto& centre = platform::NotificationCenter::defaultCenter();
    if (note.object == personalCenterCloseAnimatedObject() && m_personalCenterController) {
        QPointer<View> moving = m_personalCenterController->view();
        const platform::GuardRef guard = m_guard.ref();
        View::animate(
            0.3, [moving] { if (moving) moving->setFrame(Rect(1024, 20, 1024, 688)); },
            [this, guard](bool) {
                if (!guard)
                    return;
                removePersonalCenter();
                platform::NotificationCenter::defaultCenter().post(kNSNotificationDidClosePersonalCenter, &kNo);
                m_bPersonalCenterShowing = false;
            });
        return;
    }
    removePersonalCenter();
    m_bPersonalCenterShowing = false;
    centre.post(kNSNotificationDidClosePersonalCenter, &kNo);
}
