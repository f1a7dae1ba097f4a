/*
 * Shows one tile per outside provider with a tick for its bind flag, and starts binding or
 * unbinding when a tile is tapped. The tiles come from the shell's provider list; while that is
 * empty a fetch is requested and a spinner shown, and a later reload() builds the tiles. A tap
 * reaches providerBindBtClicked through the delegate: an unbound provider gets the shell's bind
 * page, a bound one a confirmation and then a request to the user centre. A successful unbind does
 * not change the tile itself but fetches the list again. The pending request and its observer are
 * set and cleared together, which limits the row to one unbind at a time.
 */
#include "Class/PersonalCenter/UserInfo/UserBindView.h"

#include "Class/PersonalCenter/Logging.h"
#include "Class/PersonalCenter/PersonalCenterShell.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/LogCenter/LogCenter+PersonalCenter.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/Utility/Classes/GrowlView/QVLoadingView.h"
#include "modules/Utility/Classes/M9/M9AlertView.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {
PersonalCenterShell& userBindViewShell()
{
    return *platform::Services::root().get<PersonalCenterShell>();
}

// Status 0 means not reachable; any other value counts as online.
bool userBindViewOnline()
{
    return ConfigurationCenter::sharedCenter().currentReachabilityStatus() != 0;
}
} // namespace

ProviderViewWithBindBt::ProviderViewWithBindBt(const Rect& frame, const ProviderItemPtr& provider)
    : ProviderView(frame, provider)
{
    const double w = frame.width();
    iconView()->setFrame(Rect(0, 0, 53, 53));
    textlabel()->setFrame(Rect(0, 59, w, 20));
    textlabel()->setFont(fonts::systemFont(14));
    textlabel()->setTextColor(Qt::black);
    textlabel()->setShadowColor(Qt::white);
    textlabel()->setShadowOffset(Size(0, 1));
    textlabel()->setTextAlignment(TextAlignment::Center);
    // The row shows the bind flag in its own check box.
    selectedImage()->setHidden(true);

    m_bindImageView = new ImageView(Rect(0, 85, 22, 23));
    addSubview(m_bindImageView);
    auto* bindLabel = new Label(Rect(28, 85, w - 28, 23));
    bindLabel->setBackgroundColor(Qt::transparent);
    bindLabel->setFont(fonts::systemFont(14));
    bindLabel->setTextColor(Qt::black);
    bindLabel->setTextAlignment(TextAlignment::Left);
    bindLabel->setText(QStringLiteral("绑定"));
    addSubview(bindLabel);
    // Transparent and added last, so it lies over the icon, name and check box: they end at y 108
    // and the button at 111, and a tap on any of them within its 75 points of width counts as a
    // click.
    m_bindBt = new Button(Rect(0, 0, 75, 111));
    m_bindBt->setBackgroundColor(Qt::transparent);
    m_bindBt->addTarget(this, &ProviderViewWithBindBt::didClickBindBt, ControlEventTouchUpInside);
    addSubview(m_bindBt);
    reload();
}

// Copies the provider's current state into the tile; without a provider the name is empty and the
// box unticked. Has to follow setProviderItem, as UserBindView::reload does.
void ProviderViewWithBindBt::reload()
{
    const ProviderItemPtr provider = providerItem();
    textlabel()->setText(provider ? provider->loginName : QString());
    const bool bound = provider && provider->bindFlag;
    m_bindImageView->setImage(
        Image::named(bound ? QStringLiteral("Checkbox-Selected.png") : QStringLiteral("Checkbox-Normal.png")));
}

void ProviderViewWithBindBt::touchesEnded(const TouchSet&, const Event*)
{
    // Only the button reacts.
}

void ProviderViewWithBindBt::didClickBindBt()
{
    if (ProviderViewDelegate* d = delegate())
        d->providerBindBtClicked(this);
}

UserBindView::UserBindView(const Rect& frame) : View(frame)
{
    setBackgroundColor(Qt::transparent);
    setupViews();
}

UserBindView::~UserBindView()
{
    // A waiting unbind answers nobody once the row is gone.
    m_unbindObserver.reset();
    // Cancels by owner, the same key unBindProviderItem put into the request; without this the
    // request would outlive the row it names.
    if (m_unbindRequest)
        UserCenter::shareInstance().cancelUserCenterRequestViaOwner(RequestOwner(this));
}

// Gives a tile's left edge. Tiles are 75 wide and normally 155 apart, so a row takes 155 * count -
// 80 points. Five take 695 and keep that step, with the last at 704. Six would take 850, over the
// 724 limit, so the step becomes 75 + (725 - 450) / 5 = 130; the last tile starts at 734 and ends
// at 809, which is 84 + 725. The integer division rounds, so with seven the step is 108 and the
// row ends at 807.
int UserBindView::providerX(int index, int count)
{
    int step = 155;
    if (count > 1 && 155 * count - 80 > 724)
        step = 75 + (725 - 75 * count) / (count - 1);
    return 84 + index * step;
}

void UserBindView::setupViews()
{
    const QList<ProviderItemPtr> providers = userBindViewShell().providerList();
    // No tiles can be made yet: asks for the list and leaves the spinner up. The next reload()
    // finds no tiles and comes back here.
    if (providers.isEmpty()) {
        userBindViewShell().reloadProviderList();
        showInd();
        return;
    }
    const int count = int(providers.size());
    for (int i = 0; i < count; ++i) {
        const ProviderItemPtr& provider = providers.at(i);
        auto* view = new ProviderViewWithBindBt(
            Rect(providerX(i, count), 66, ProviderViewWithBindBt::kSize.width, ProviderViewWithBindBt::kSize.height),
            provider);
        // A null entry still gets a tile, which keeps tile index and list index equal for
        // reload(); it just has no icon to load.
        if (provider)
            view->loadImageViewWithUrlString(provider->iconLoginLarge);
        view->setDelegate(this);
        addSubview(view);
        m_providerViews.push_back(view);
    }
    // Made once and kept: removeProviderViews leaves it alone, so a rebuild finds it here.
    if (!m_infoLabel) {
        m_infoLabel = new Label(Rect(80, 20, 600, 19));
        m_infoLabel->setBackgroundColor(Qt::transparent);
        m_infoLabel->setTextAlignment(TextAlignment::Left);
        m_infoLabel->setFont(fonts::systemFont(20));
        m_infoLabel->setTextColor(QColor(102, 113, 131));
        m_infoLabel->setShadowColor(Qt::white);
        m_infoLabel->setShadowOffset(Size(0, 1));
        m_infoLabel->setText(QStringLiteral("绑定账号后可分享视频，同步评论到第三方平台"));
        addSubview(m_infoLabel);
    }
    m_infoLabel->setHidden(false);
}

// Deletes the tiles as well as detaching them, so the list must be emptied with them and no tile
// pointer used afterwards.
void UserBindView::removeProviderViews()
{
    for (ProviderViewWithBindBt* view : m_providerViews)
        view->removeAndDelete();
    m_providerViews.clear();
}

// Brings the row in line with the shell's list, matching tiles to entries by position. If the same
// providers stand in the same places, the tiles are updated in place and keep their icons. With
// tiles A, B and a new list A, C, the first is updated, the second differs and the whole row is
// rebuilt.
void UserBindView::reload()
{
    if (!m_providerViews.empty()) {
        const QList<ProviderItemPtr> providers = userBindViewShell().providerList();
        for (std::size_t i = 0; i < m_providerViews.size(); ++i) {
            ProviderViewWithBindBt* view = m_providerViews[i];
            const ProviderItemPtr item = qsizetype(i) < providers.size() ? providers.at(qsizetype(i)) : nullptr;
            const ProviderItemPtr held = view->providerItem();
            if (!item || !held || held->provider != item->provider) {
                removeProviderViews();
                setupViews();
                // The rebuild replaced the list being walked and already shows the current state,
                // so the loop must stop here.
                break;
            }
            view->setProviderItem(item);
            view->reload();
        }
    } else {
        setupViews();
    }
    dismissInd();
}

// Decides what a tap means, in this order: offline gives the shell's alert, a tile without a
// provider does nothing, an unbound provider goes to binding, and a bound one is unbound after
// confirmation unless an unbind is still waiting.
void UserBindView::providerBindBtClicked(ProviderView* view)
{
    if (!userBindViewOnline()) {
        userBindViewShell().CannotConnectToQumaVideoAlert();
        return;
    }
    const ProviderItemPtr provider = view ? view->providerItem() : nullptr;
    if (!provider)
        return;
    if (!provider->bindFlag) {
        bindProviderItem(provider);
        return;
    }
    if (m_unbindRequest) {
        auto* alert = new M9AlertView(QStringLiteral("正在解除绑定，请稍后"), QString());
        alert->addButtonWithTitle(QStringLiteral("确定"));
        alert->show();
        return;
    }
    auto* alert = new M9AlertView(QStringLiteral("解除绑定"), QString());
    // The row may be deleted while the question is open, hence the guarded pointer; the provider
    // is captured by value, so it stays alive even if a reload gives the tile a new item.
    QPointer<UserBindView> self(this);
    alert->addButtonWithTitle(QStringLiteral("确定"), [self, provider](int, const QString&) {
        if (self)
            self->unBindProviderItem(provider);
    });
    alert->addCancelButtonWithTitle(QStringLiteral("取消"));
    alert->show();
}

void UserBindView::bindProviderItem(const ProviderItemPtr& provider)
{
    if (!userBindViewOnline()) {
        userBindViewShell().CannotConnectToQumaVideoAlert();
        return;
    }
    userBindViewShell().showBindViewWithProviderItem(provider);
}

void UserBindView::unBindProviderItem(const ProviderItemPtr& provider)
{
    if (!provider)
        return;
    // The engine posts answers without a sender: the row knows its own by the request's owner.
    m_unbindObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kNotificationUnBindThirdParty), nullptr,
        [this](const platform::Notification& n) { unBindProviderRequestFinished(n); });
    auto item = std::make_shared<RequestItem>();
    item->setNotificationName(QString::fromLatin1(kNotificationUnBindThirdParty), RequestOwner(this));
    // Marked before the call: an answer delivered at once clears the mark.
    m_unbindRequest = item;
    UserCenter::shareInstance().unbindFromThirdParty(provider, item);
    // Recorded when the request is made, whatever its answer turns out to be.
    LogCenterUserExtend::loggingUserUnBindWithProvider(provider->loginName);
}

void UserBindView::unBindProviderRequestFinished(const platform::Notification& notification)
{
    const auto response = notification.userInfo.value(QString::fromLatin1(kResponseItem)).value<ResponseItemPtr>();
    // Only this row's answer (it is the request's sender).
    if (!response || !response->requestItem || !m_unbindRequest
        || !(response->requestItem->owner == RequestOwner(this)))
        return;
    // Cleared on success and refusal alike, so that after a refusal the next tap can ask again
    // instead of meeting the please-wait alert.
    m_unbindObserver.reset();
    m_unbindRequest.reset();
    if (response->returnCode == 0)
        reloadBindList();
    else
        qCWarning(lcPersonalCenter) << "an unbind was refused; the row stays as it was";
}

// Leaves the old tiles in place under the spinner; they change, and the spinner goes, when
// reload() is called.
void UserBindView::reloadBindList()
{
    userBindViewShell().reloadProviderList();
    showInd();
}

// Reuses a spinner that is already there, so repeated calls never stack two, and centres it again
// in case the bounds changed.
void UserBindView::showInd()
{
    if (!m_loadingInd) {
        m_loadingInd = ImageViewAdditions::activityIndicatorView();
        addSubview(m_loadingInd);
    }
    m_loadingInd->setCenter(Point(bounds().width() / 2, bounds().height() / 2));
    m_loadingInd->startAnimating();
}

// Does nothing without a spinner, which lets reload() call it unconditionally. The pointer is
// nulled because the view is deleted and showInd tests it.
void UserBindView::dismissInd()
{
    if (!m_loadingInd)
        return;
    m_loadingInd->stopAnimating();
    m_loadingInd->removeAndDelete();
    m_loadingInd = nullptr;
}
