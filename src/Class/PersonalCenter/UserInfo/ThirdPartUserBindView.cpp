/*
 * Builds the bind page, sends the web page to the provider's bind address and acts on the
 * notification that carries the answer. loadBindPage hands the web page the notification name the
 * constructor already observes, which is how the answer finds its way to bindProviderNotification.
 * Success ends in the shell closing the page, failure in an alert whose button calls back(). The
 * web page may be missing, so each use of it is guarded. The mask is made here but never added
 * here, so its lifetime is handled apart from the subviews.
 */
#include "Class/PersonalCenter/UserInfo/ThirdPartUserBindView.h"

#include "Class/PersonalCenter/Logging.h"
#include "Class/PersonalCenter/PersonalCenterShell.h"
#include "Class/View/ProviderViews/ProviderWebPage.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/LogCenter/LogCenter+PersonalCenter.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/Utility/Classes/M9/M9AlertView.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {
const QColor kThirdPartBindTitleColour(97, 94, 94);
}

ThirdPartUserBindView::ThirdPartUserBindView(const Rect& frame) : View(frame)
{
    setBackgroundColor(Qt::transparent);
    const double w = frame.width();
    // Leaves 15 points free on both sides and starts right under the 67-point bar; the height of
    // frame minus 68 ends it one point above the bottom edge.
    m_webView = platform::service<ProviderWebPages>()->makeProviderWebPage(
        Rect(15, 67, w - 30, frame.height() - 68));
    if (m_webView) {
        m_webView->setUserCenterWebViewDelegate(this);
        addSubview(m_webView);
    }

    m_topBar = new ImageView(Rect(0, 0, w, 67));
    m_topBar->setImage(Image::named(QStringLiteral("AlertTopBar-Bg.png")).stretchable(40, 20));
    m_topBar->setAutoresizingMask(AutoresizingFlexibleWidth);
    m_topBar->setUserInteractionEnabled(true);
    addSubview(m_topBar);
    m_titleLabel = new Label(Rect(0, 0, 300, 30));
    m_titleLabel->setBackgroundColor(Qt::transparent);
    m_titleLabel->setFont(fonts::systemFont(20));
    m_titleLabel->setTextColor(kThirdPartBindTitleColour);
    m_titleLabel->setShadowColor(Qt::white);
    m_titleLabel->setShadowOffset(Size(0, 1));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setText(QStringLiteral("第三方绑定"));
    m_topBar->addSubview(m_titleLabel);
    m_backBtn = new Button(Rect(20, 20, 104, 45), ButtonType::Custom);
    m_backBtn->setBackgroundImage(Image::named(QStringLiteral("BtnAlertBg-Common.png")).stretchable(10, 10));
    m_backBtn->setTitle(QStringLiteral("返 回"));
    m_backBtn->setTitleColor(kThirdPartBindTitleColour);
    m_backBtn->setTitleShadowColor(Qt::white);
    m_backBtn->addTarget(this, &ThirdPartUserBindView::back, ControlEventTouchUpInside);
    m_topBar->addSubview(m_backBtn);
    // The web page's own history buttons go into the bar.
    if (m_webView) {
        if (Button* forward = m_webView->forwardBtn())
            m_topBar->addSubview(forward);
        if (Button* backward = m_webView->backBtn())
            m_topBar->addSubview(backward);
    }

    // Not a subview of this page: the creator has to insert it beneath, and back() and the
    // destructor take it away again.
    m_maskView = new View(Rect(0, 0, 1024, 768));
    m_maskView->setBackgroundColor(Qt::black);
    m_maskView->setAlpha(0.2);

    // The callback captures this, so the token is kept as a member and reset in the destructor.
    // Observing starts before a bind page can be loaded, so no answer comes too early.
    m_bindObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kNotificationBindThirdParty), nullptr,
        [this](const platform::Notification& n) { bindProviderNotification(n); });
    // Called directly because the title was given a frame at the origin and the history buttons
    // still have their own; this puts them in place at once.
    layoutSubviews();
}

ThirdPartUserBindView::~ThirdPartUserBindView()
{
    m_bindObserver.reset();
    if (m_webView)
        m_webView->setUserCenterWebViewDelegate(nullptr);
    // The mask outlives the subviews unless deleted here. It may hang in another view, stand alone
    // after back() or never have been inserted, or be gone already, in which case the guarded
    // pointer is null.
    if (View* mask = m_maskView.data()) {
        if (mask->superview())
            mask->removeAndDelete();
        else
            delete mask;
    }
}

// Places everything from the current width, so a resize keeps the bar in order. At width 700 the
// title centres on x 350, the forward button starts at 650 and the backward one at 620, leaving 10
// points between them.
void ThirdPartUserBindView::layoutSubviews()
{
    View::layoutSubviews();
    const double w = bounds().width();
    m_titleLabel->setCenter(Point(w / 2, 40));
    if (m_webView) {
        if (Button* forward = m_webView->forwardBtn())
            forward->setFrame(Rect(w - 50, 32, 20, 20));
        if (Button* backward = m_webView->backBtn())
            backward->setFrame(Rect(w - 80, 32, 20, 20));
    }
}

void ThirdPartUserBindView::loadBindPage(const ProviderItemPtr& provider)
{
    if (!m_webView || !provider)
        return;
    m_webView->loadWebViewWithUrlString(UserCenter::shareInstance().constructBindUrlWithProvider(provider), provider,
                                        QString::fromLatin1(kNotificationBindThirdParty));
}

void ThirdPartUserBindView::back()
{
    if (m_maskView)
        m_maskView->removeFromSuperview();
    removeFromSuperview();
}

void ThirdPartUserBindView::bindProviderNotification(const platform::Notification& notification)
{
    const ResponseItemPtr response = responseItemFromUserInfo(notification.userInfo);
    // Taken before anything is closed: after closeThirdPartBindView the code uses only locals, so
    // the page may be deleted by that call.
    const ProviderItemPtr provider = m_webView ? m_webView->providerItem() : nullptr;
    // A notification without a response counts as a failure, just like a non-zero return code.
    if (!response || response->returnCode != 0) {
        auto* alert = new M9AlertView(QStringLiteral("绑定失败"), QStringLiteral("绑定失败，请重试"));
        // The page can go away while the alert is still up; the guarded pointer then turns the
        // button into a no-op.
        QPointer<ThirdPartUserBindView> self(this);
        alert->addCancelButtonWithTitle(QStringLiteral("确定"), [self](int, const QString&) {
            if (self)
                self->back();
        });
        alert->show();
        return;
    }
    PersonalCenterShell& shell = *platform::service<PersonalCenterShell>();
    shell.reloadProviderList();
    shell.closeThirdPartBindView();
    if (provider)
        LogCenterUserExtend::loggingUserBindWithProvider(provider->shareName);
}
