#include "Class/View/OtherViews/_QVHeaderBar.h"
#include "platform/foundation/Services.h"

#include "Class/View/CustomView/CustomTextField.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/ImageDownloader/QVWebImageCache.h"
#include "modules/LogCenter/LogCenter+Browsing.h"
#include "modules/LogCenter/LogCenter+InitExtend.h"
#include "modules/LogCenter/LogCenter+PersonalCenter.h"
#include "modules/Utility/Classes/Additions/URLEncoding.h"
#include "modules/Utility/Classes/GrowlView/GrowlView.h"
#include "modules/Utility/Classes/URLProtocol/CachingURLProtocol.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewController.h"

#include <QRegularExpression>

#include <cmath>

using namespace platform::ui;

namespace {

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

// The entry's icon from the server, shown over the button; the bundle's
// picture stands in until it arrives.
class EntryIconView : public ImageView, public QVWebImageRequester {
public:
    EntryIconView(const Rect& frame, const QString& url) : ImageView(frame)
    {
        setImage(Image::named("RurodAvuvu.png"));
        setContentMode(ContentMode::ScaleAspectFit);
        setClipsToBounds(true);
        setUserInteractionEnabled(false);
        QVWebImageCache::shared().loadImage(url, this);
    }
    ~EntryIconView() override
    {
        if (auto* cache = QVWebImageCache::sharedIfMade())
            cache->cancelForRequester(this);
    }
    void webImageDidLoad(const QImage& image, const QString&) override { setImage(Image(image)); }
};

const char* kClientScheme = "qumavideohd://";

// The address the singing-contest pages are fetched from: the list
// address up to its first "&", percent-decoded; empty when there is none.
QString featureListPagePrefix()
{
    const QString list = ConfigurationCenter::sharedCenter().rurodAvuvuFeatureListWebUrl();
    if (list.isEmpty())
        return {};
    static const QRegularExpression re(QStringLiteral("http[^&]*&+?"));
    const QRegularExpressionMatch m = re.match(list);
    if (!m.hasMatch())
        return {};
    const QString matched = m.captured(0);
    return URLEncodeExtended::urlDedcodeStringUsingEncoding(matched.left(matched.size() - 1), "UTF-8");
}

} // namespace

bool headerBarEntryIsNewFeature()
{
    auto& defaults = platform::UserDefaults::standard();
    const QString key = QStringLiteral("CV_IsNewFeature");
    if (defaults.objectForKey(key).isValid())
        return false;
    defaults.setBool(false, key);
    return true;
}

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
        addLogo();
        addVoiceBtn();
        addSearchAndHistoryButtons();
        addPersonalCenterButton();
        break;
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
        addSearchField();
        break;
    default:
        break;
    }
    addChannelTitleView(icon, title);
    auto& centre = platform::NotificationCenter::defaultCenter();
    const platform::GuardRef guard = m_guard.ref();
    m_observers.push_back(centre.addObserver(kNotificationGotRootControlData, nullptr,
                                             [this, guard](const platform::Notification&) {
                                                 if (guard)
                                                     shouldShowVoiceEnterButton();
                                             }));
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
    if (m_searchField)
        m_searchField->setDelegate(nullptr);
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
    bg->setImage(Image::named(m_type == 5 ? "MyspaceTopBar-Bg.png" : "TopBar-Bg.png").stretchable(1, 28));
    insertSubview(bg, 0);
}

void _QVHeaderBar::addLogo()
{
    auto* logo = new ImageView(Rect(17, 6, 159, 46));
    logo->setImage(Image::named("logo-horizontal.png"));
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
    m_personalCenterBtn->setBackgroundImage(Image::named("HomepageTopbar-Bg-User.png").stretchable(17, 26));
    m_personalCenterBtn->setImageEdgeInsets(EdgeInsets(0, 9, 0, 0));
    m_personalCenterBtn->setExclusiveTouch(true);
    m_personalCenterBtn->addTarget(this, &_QVHeaderBar::personalCenterBtnTouchUpInside, ControlEventTouchUpInside);
    addSubview(m_personalCenterBtn);
}

void _QVHeaderBar::addBackButton()
{
    if (m_type == 4) {
        m_backBtn = new Button(Rect(15, 5, 100, 45));
        m_backBtn->setBackgroundImage(Image::named("BtnBg-Common.png").stretchable(10, 0));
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

void _QVHeaderBar::addSearchField()
{
    m_searchField = new CustomTextField(Rect(627, 8, 480, 41));
    m_searchField->setDelegate(this, this);
    addSubview(m_searchField);
}

void _QVHeaderBar::textFieldDidBeginEditing(TextField* field)
{
    if (field == m_searchField)
        searchBtnOnClick();
}

void _QVHeaderBar::shouldShowVoiceEnterButton()
{
    addVoiceBtn();
}

void _QVHeaderBar::addVoiceBtn()
{
    if (!ConfigurationCenter::sharedCenter().showRurodAvuvu()) {
        if (m_voiceBtn)
            m_voiceBtn->removeAndDelete();
        m_voiceBtn = nullptr;
        m_voiceIcon = nullptr;
        return;
    }
    if (m_voiceBtn)
        return;
    auto* button = new Button(Rect(186, 3, 72, 47.5));
    button->setBackgroundImage(Image::named("RurodAvuvu-Bg.png").stretchable(12, 23));
    button->setBackgroundImage(Image::named("RurodAvuvu-Bg-Highlight.png").stretchable(12, 23),
                               ControlStateHighlighted);
    button->setContentHorizontalAlignment(ContentHorizontalAlignment::Center);
    button->addTarget(this, &_QVHeaderBar::voiceBtnDidClick, ControlEventTouchUpInside);
    const QString iconUrl = ConfigurationCenter::sharedCenter().rurodAvuvuIconUrl();
    if (!iconUrl.isEmpty()) {
        auto* icon = new EntryIconView(button->bounds(), iconUrl);
        button->addSubview(icon);
        m_voiceIcon = icon;
    } else {
        button->setImage(Image::named("RurodAvuvu.png"));
    }
    addSubview(button);
    m_voiceBtn = button;
    if (headerBarEntryIsNewFeature()) {
        const Image mark = Image::named("RurodAvuvu-New.png");
        auto* newMark = new ImageView(mark);
        const Rect b = button->frame();
        newMark->setFrame(Rect(b.maxX() - 10, b.y() - 2, mark.size().width, mark.size().height));
        newMark->setUserInteractionEnabled(false);
        addSubview(newMark);
        m_voiceNewIcon = newMark;
    }
    fireRotationAnimate();
}

void _QVHeaderBar::fireRotationAnimate()
{
    View* target = m_voiceIcon ? static_cast<View*>(m_voiceIcon.data())
                               : (m_voiceBtn ? static_cast<View*>(m_voiceBtn->imageView()) : nullptr);
    if (!target)
        return;
    // A small wiggle: ten degrees each way, eight and a third times.
    const bool enabled = View::areAnimationsEnabled();
    View::setAnimationsEnabled(false);
    target->setTransform(Transform());
    View::setAnimationsEnabled(enabled);
    View::beginAnimations(QStringLiteral("wiggle"));
    View::setAnimationDuration(0.3);
    View::setAnimationRepeatCount(8.333333);
    View::setAnimationRepeatAutoreverses(true);
    target->setTransform(Transform().rotateRadians(0.17453292));
    View::commitAnimations();
}

void _QVHeaderBar::willAppeared()
{
    if (m_voiceBtn)
        fireRotationAnimate();
}

void _QVHeaderBar::voiceBtnDidClick()
{
    // The contest pages are kept for the day, so they open without waiting.
    CachingURLProtocol::registerProtocolWithHandle([](const QString& absoluteURL) {
        const QString prefix = featureListPagePrefix();
        return !prefix.isEmpty() && absoluteURL.startsWith(prefix);
    });
    LogCenterSingingContestExtend::loggingSingingContestEnterFromHomePage();
    QString list = ConfigurationCenter::sharedCenter().rurodAvuvuFeatureListWebUrl();
    if (!list.isEmpty()) {
        if (!list.contains(QLatin1String(kClientScheme)))
            list = QLatin1String(kClientScheme) + list;
        platform::service<HeaderBarServices>()->openURL(list);
    } else {
        // The service named no contest page: the tap says so rather than
        // doing nothing.
        GrowlView::showGrowlViewSetting([this](GrowlView* toast) {
            toast->setMessage(kNoContestPageText);
            toast->setPageOfView(this);
        });
    }
    if (m_voiceNewIcon) {
        m_voiceNewIcon->removeAndDelete();
        m_voiceNewIcon = nullptr;
    }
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
    platform::service<HeaderBarServices>()->showPlayRecordingBoard();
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
    const auto s = platform::service<HeaderBarServices>();
    if (!m_personalCenterController)
        m_personalCenterController = s->makePersonalCenterController();
    if (!m_personalCenterController)
        return;
    View* host = s->tabBarView();
    View* pcView = m_personalCenterController->view();
    s->coverSharedPlayer(pcView, true);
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
        if (m_personalCenterController->isViewLoaded()) {
            platform::service<HeaderBarServices>()->coverSharedPlayer(m_personalCenterController->view(), false);
            m_personalCenterController->view()->removeFromSuperview();
        }
        m_personalCenterController->deleteLater();
    }
    m_personalCenterController = nullptr;
}

void _QVHeaderBar::closePersonalCenter(const platform::Notification& note)
{
    if (!m_bPersonalCenterShowing)
        return;
    platform::service<HeaderBarServices>()->closePersonalCenterDetailPage();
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
