/*
 * Shows a panel where the user writes a comment or share text, picks the provider sites it goes
 * to, and logs in to or binds a site. The login state and the user's own provider decide which
 * grid of sites is built, at once or after the provider list arrives by notification. A tap on a
 * site either toggles it in the selection or slides a web page in beside the panel, whose result
 * comes back as a notification and slides the panel in again. Text, selection and login state meet
 * in updateCounter, which sets the counter and enables the post button.
 */
#include "Class/MidPage/OtherViews/PostCommentInfoView.h"

#include "Class/MidPage/MidPageParts.h"
#include "Class/View/ProviderViews/OtherLoginView.h"
#include "Class/View/ProviderViews/ProviderWebPage.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/LogCenter/LogCenter+PersonalCenter.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/UserCenter/UserCenter/UserCenterNotifications.h"
#include "modules/UserCenter/UserCenter/UserInterface.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>

using namespace platform::ui;

namespace {

constexpr const char* kComposerBindListNotification = "kNotificationDidUpdateBindList";
const QColor kComposerCounterGrey(128, 128, 128);
const QColor kComposerCloseTitleGrey = QColor::fromRgbF(0.34, 0.34, 0.34);

// Strips spaces, tabs and line breaks from both ends but leaves those inside. For " a b\n" begin
// stops at 1 and end at 4, giving "a b". Text made only of blanks ends with begin equal to end and
// gives an empty string.
QString composerTrimmedText(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// Looked up anew on each call and used without a null check, so the service must be registered
// before a composer is created.
std::shared_ptr<MidPageShell> composerShell()
{
    return platform::service<MidPageShell>();
}

} // namespace

// The panel starts fully transparent and has to be faded in. Provider loading comes after the
// controls are built, because a list that arrives later updates the counter, the text and the post
// button through them.
PostCommentInfoView::PostCommentInfoView(const Rect& frame) : View(frame)
{
    setBackgroundColor(Qt::transparent);
    setAlpha(0);

    m_title = new Label(Rect(270, 42, 120, 25));
    m_title->setBackgroundColor(Qt::transparent);
    m_title->setTextColor(QColor::fromRgbF(0.11, 0.11, 0.11));
    m_title->setFont(fonts::systemFont(20));
    m_title->setText(QStringLiteral("我来说两句"));
    addSubview(m_title);

    m_postBtn = new Button(Rect(frame.width() - 125, 38, 97, 40));
    m_postBtn->setBackgroundImage(Image::named(QStringLiteral("BtnAlertBg-Warm.png")).stretchable(10, 10));
    m_postBtn->titleLabel()->setFont(fonts::systemFont(18));
    m_postBtn->setTitle(QStringLiteral("立即发表"));
    m_postBtn->setTitleColor(Qt::white, ControlStateNormal);
    m_postBtn->setTitleShadowColor(QColor::fromRgbF(0.63, 0, 0), ControlStateNormal);
    m_postBtn->setTitleColor(QColor::fromRgbF(0.78, 0.47, 0.47), ControlStateDisabled);
    m_postBtn->setTitleShadowColor(QColor::fromRgbF(0.92, 0.6, 0.6), ControlStateDisabled);
    m_postBtn->titleLabel()->setShadowOffset(Size(0, 1));
    // Stays disabled until updateCounter finds text that may be posted.
    m_postBtn->setEnabled(false);
    addSubview(m_postBtn);

    m_closeBtn = new Button(Rect(30, 42, 35, 30));
    m_closeBtn->setImage(Image::named(QStringLiteral("Back.png")));
    // Its title (set by the type) lies on the composer's pale face, where a
    // button's default white would not be seen.
    m_closeBtn->setTitleColor(kComposerCloseTitleGrey, ControlStateNormal);
    addSubview(m_closeBtn);

    auto* box = new ImageView(Rect(30, 100, 585, 160));
    box->setImage(Image::named(QStringLiteral("DetailsPageComment-TxtFieldBgmask.png")).stretchable(10, 10));
    addSubview(box);
    m_numeberLabel = new Label(Rect(525, 240, 80, 15));
    m_numeberLabel->setTextColor(kComposerCounterGrey);
    m_numeberLabel->setTextAlignment(TextAlignment::Right);
    m_numeberLabel->setBackgroundColor(Qt::transparent);
    m_numeberLabel->setText(QStringLiteral("%1个字").arg(kMaxCharacters));
    addSubview(m_numeberLabel);
    m_textView = new TextView(Rect(30, 95, 500, 140));
    m_textView->setFont(fonts::systemFont(18));
    m_textView->setBackgroundColor(Qt::transparent);
    m_textView->setScrollEnabled(false);
    m_textView->setTextDelegate(this, this);
    m_textView->setText(platform::localizedString(QStringLiteral("defaultShare")));
    // The box is drawn below and right of the text view: a click anywhere in it edits.
    m_textView->setTouchOutsets(TouchOutsets::reaching(m_textView->frame(), box->frame()));
    addSubview(m_textView);
    m_textLabel = new Label(Rect(30, 300, 100, 15));
    m_textLabel->setTextColor(QColor::fromRgbF(0.34, 0.34, 0.34));
    m_textLabel->setBackgroundColor(Qt::transparent);
    m_textLabel->setFont(fonts::systemFont(16));
    addSubview(m_textLabel);

    const UserInterfacePtr user = UserCenter::shareInstance().getCurrentUser();
    m_providerItem = user ? user->providerItem() : nullptr;
    loadProviderView();
    // The composer is shown over the detail page at once: its background is
    // there from the start, sized again when the provider list arrives.
    if (!viewWithTag(kBackgroundTag))
        loadCustomBackgroundView();
    auto& center = platform::NotificationCenter::defaultCenter();
    // Both callbacks hold a bare this, so the tokens must not outlive the composer; the destructor
    // drops them first.
    m_bindObserver = center.addObserver(QString::fromLatin1(kNotificationBindThirdParty), nullptr,
                                        [this](const platform::Notification& n) {
                                            bindProviderNotification(n.userInfo);
                                        });
    m_loginObserver = center.addObserver(QString::fromLatin1(kQVUserLoginNotification), nullptr,
                                         [this](const platform::Notification& n) { onLoginNotification(n.userInfo); });
}

PostCommentInfoView::~PostCommentInfoView()
{
    m_bindObserver.reset();
    m_loginObserver.reset();
    m_bindListObserver.reset();
    // The page lies in the composer's superview, which may be deleting its
    // children right now: it goes on a later pass (or with its superview).
    if (m_otherLoginView)
        m_otherLoginView->deleteLater();
}

// Login is judged by the passport, while m_providerItem comes from the user centre. The two are
// read separately, so code that needs both tests both.
bool PostCommentInfoView::isLoggedIn() const
{
    return !composerShell()->passport().isEmpty();
}

// Type 2 is sharing and type 1 commenting; either one replaces whatever was typed. Another value
// is stored but leaves titles and text alone. The counter is refreshed at the end because type 2
// also requires a selected site before the post button is enabled.
void PostCommentInfoView::changeToType(int type)
{
    m_type = type;
    if (type == 2) {
        m_title->setText(QStringLiteral("  分 享"));
        m_closeBtn->setTitle(QStringLiteral("取消"));
        m_postBtn->setTitle(QStringLiteral("分享"));
        m_textView->setText(platform::localizedString(QStringLiteral("defaultShare")));
    } else if (type == 1) {
        m_title->setText(QStringLiteral("我来说两句"));
        m_closeBtn->setTitle(QStringLiteral("取消"));
        m_postBtn->setTitle(QStringLiteral("立即发表"));
        m_textView->setText(QString());
    }
    // A user whose own provider takes no share feed gets an empty label, since loadProviderView
    // builds no grid for that case.
    if (!isLoggedIn())
        m_textLabel->setText(QStringLiteral("请登录:"));
    else if (!m_providerItem || m_providerItem->isShareFeed)
        m_textLabel->setText(QStringLiteral("分享至:"));
    else
        m_textLabel->setText(QString());
    updateCounter();
}

// Rows are rounded up: kPerRow sites give one row and 380, one site more gives two rows and 440.
// Without sites there is no grid and the height is 300. The result depends on m_bindProviderList,
// so that list must be set before the panel is sized.
int PostCommentInfoView::getPostCommentInfoViewHeight() const
{
    const qsizetype count = ProviderView::providersOf(m_bindProviderList).size();
    if (count == 0)
        return 300;
    const qsizetype rows = (count + kPerRow - 1) / kPerRow;
    return int(380 + 60 * (rows - 1));
}

// Ids come in the order of selection, for example "3,7", and the string is empty when nothing is
// selected.
QString PostCommentInfoView::getBindedProviderIDs() const
{
    QStringList ids;
    for (qint64 id : m_sideIdsList)
        ids << QString::number(id);
    return ids.join(u',');
}

// Clears the text side only; the selected sites and the provider grid stay as they are.
void PostCommentInfoView::closeInfoView()
{
    m_textView->setText(QString());
    m_numeberLabel->setText(QStringLiteral("%1个字").arg(kMaxCharacters));
    m_postBtn->setEnabled(false);
    m_postBtn->titleLabel()->setShadowOffset(Size(0, 1));
}

// Stores the list in any case, but rebuilds the selection only for a logged-in user and a list
// with providers. The rebuild starts from the bind flags, so ticks the user changed by hand since
// the last list are dropped.
void PostCommentInfoView::setBindProviderList(const QVariantList& list)
{
    m_bindProviderList = list;
    const QList<ProviderItemPtr> providers = ProviderView::providersOf(list);
    if (providers.isEmpty() || !isLoggedIn())
        return;
    // Ids and names are parallel lists: the same index means the same site in both, so they are
    // cleared and filled together.
    m_sideIdsList.clear();
    m_bindedProviderNames.clear();
    for (const ProviderItemPtr& provider : providers)
        if (provider->bindFlag) {
            m_sideIdsList.append(provider->siteId);
            m_bindedProviderNames.append(provider->shareName);
        }
    updateCounter();
}

// Appends to m_providerViewList without clearing it, so it may only be called while that list is
// empty; otherwise a second grid would lie over the first.
void PostCommentInfoView::buildGrid(int type)
{
    for (ProviderView* view : ProviderView::addProviderViews(kPerRow, Point(100, 285), m_bindProviderList, this, type,
                                                             this, composerShell()->providerList()))
        m_providerViewList.emplace_back(view);
}

// Takes one of three paths. A user who has a provider item gets that single site, or no grid if it
// takes no share feed. Another logged-in user gets the grid later, from
// bindProvidersRequestFinished. A logged-out user gets the share-feed sites as login buttons.
void PostCommentInfoView::loadProviderView()
{
    m_bindProviderList.clear();
    if (m_providerItem) {
        if (m_providerItem->isShareFeed) {
            m_bindProviderList = {QVariant::fromValue(m_providerItem)};
            buildGrid(ProviderViewTypeShare);
        }
        loadCustomBackgroundView();
        return;
    }
    if (isLoggedIn()) {
        // The account's bindings come with the provider list.
        m_bindListObserver = platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(kComposerBindListNotification), nullptr,
            [this](const platform::Notification&) { bindProvidersRequestFinished(); });
        // Requested after the observer is in place, so that a notification posted during the call
        // is not missed.
        composerShell()->reloadProviderList();
        return;
    }
    for (const ProviderItemPtr& provider : ProviderView::providersOf(composerShell()->providerList()))
        if (provider->isShareFeed)
            m_bindProviderList.append(QVariant::fromValue(provider));
    buildGrid(ProviderViewTypeLogin);
    loadCustomBackgroundView();
}

// The list must be emptied as well as the views deleted: bindProvidersRequestFinished builds a new
// grid only when it finds the list empty.
void PostCommentInfoView::reloadProviderView()
{
    for (const QPointer<ProviderView>& view : m_providerViewList)
        if (view)
            view->removeAndDelete();
    m_providerViewList.clear();
    loadProviderView();
}

// Finds the background by its tag, so repeated calls resize one image instead of stacking several.
// It goes in at index 0 to lie behind the controls. The composer is put at the origin of its
// superview, and the superview takes the same size but keeps its position.
void PostCommentInfoView::loadCustomBackgroundView()
{
    const int h = getPostCommentInfoViewHeight();
    const double w = frame().width();
    auto* background = dynamic_cast<ImageView*>(viewWithTag(kBackgroundTag));
    if (!background) {
        background = new ImageView();
        background->setImage(Image::named(QStringLiteral("Login-Bg.png")).stretchable(100, 100));
        background->setTag(kBackgroundTag);
        insertSubview(background, 0);
    }
    background->setFrame(Rect(0, 0, w, h));
    setFrame(Rect(0, 0, w, h));
    if (View* parent = superview()) {
        const Rect p = parent->frame();
        parent->setFrame(Rect(p.x(), p.y(), w, h));
    }
}

// The list is stored first because both the grid and the height are computed from it. The grid is
// built on the first arrival; later arrivals only refresh the views, with unbound sites at half
// opacity.
void PostCommentInfoView::bindProvidersRequestFinished()
{
    setBindProviderList(composerShell()->providerList());
    if (m_providerViewList.empty())
        buildGrid(ProviderViewTypeShare);
    for (const QPointer<ProviderView>& view : m_providerViewList)
        if (view && view->providerItem())
            view->setAlpha(view->providerItem()->bindFlag ? 1 : 0.5);
    loadCustomBackgroundView();
}

// Safe to repeat: selecting a listed site or deselecting an unlisted one changes nothing, so an id
// never appears twice through this method. Removal uses the id's index for the name too, which
// keeps the two lists aligned.
void PostCommentInfoView::select(const ProviderItemPtr& provider, bool selected)
{
    const qsizetype at = m_sideIdsList.indexOf(provider->siteId);
    if (selected && at < 0) {
        m_sideIdsList.append(provider->siteId);
        m_bindedProviderNames.append(provider->shareName);
    } else if (!selected && at >= 0) {
        m_sideIdsList.removeAt(at);
        m_bindedProviderNames.removeAt(at);
    }
}

// Forgetting the pushed provider matters as much as deleting the page: bindProviderNotification
// ignores results while none is set.
void PostCommentInfoView::removeOtherLoginView()
{
    if (m_otherLoginView)
        m_otherLoginView->removeAndDelete();
    m_otherLoginView = nullptr;
    m_pushedProvider.reset();
}

// Without a network the tap ends in an alert. After that any earlier page is removed, and the tap
// either toggles the site or opens a login or bind page for it.
void PostCommentInfoView::providerViewClicked(ProviderView* view)
{
    const ProviderItemPtr provider = view ? view->providerItem() : nullptr;
    if (!provider)
        return;
    if (ConfigurationCenter::sharedCenter().currentReachabilityStatus() == platform::NotReachable) {
        composerShell()->cannotConnectAlert();
        return;
    }
    removeOtherLoginView();
    const bool loggedIn = isLoggedIn();
    // A user who has a provider item can toggle without a bind flag, since the only site in that
    // grid is their own.
    if (loggedIn && (provider->bindFlag || m_providerItem)) {
        const bool shown = view->selectedImage()->isHidden();
        view->selectedImage()->setHidden(!shown);
        select(provider, shown);
        updateCounter();
        return;
    }
    // Type 2 binds a site to the logged-in account, type 1 logs in through it.
    const int pageType = loggedIn ? 2 : 1;
    auto* page = new OtherLoginView(frame(), pageType);
    // The page's own back action is replaced so that going back slides the composer in again.
    page->backBtn()->removeTarget(nullptr);
    page->backBtn()->addTarget(this, &PostCommentInfoView::popOtherLoginView, ControlEventTouchUpInside);
    m_otherLoginView = page;
    if (ProviderWebPage* web = page->webView()) {
        auto& users = UserCenter::shareInstance();
        // The notification name handed over is the one the constructor observes, so a bind result
        // reaches bindProviderNotification and a login result onLoginNotification.
        if (loggedIn)
            web->loadWebViewWithUrlString(users.constructBindUrlWithProvider(provider), provider,
                                          QString::fromLatin1(kNotificationBindThirdParty));
        else
            web->loadWebViewWithUrlString(users.constructLoginUrlWithProvider(provider), provider,
                                          QString::fromLatin1(kQVUserLoginNotification));
    }
    pushView();
}

// The page becomes a sibling of the composer, not a child, because the composer itself slides out
// and fades to zero. With a width of 645 the page moves from x 645 to the composer's old frame
// while the composer moves to x -645.
void PostCommentInfoView::pushView()
{
    if (!m_otherLoginView)
        return;
    const double w = frame().width();
    const double h = std::floor(frame().height());
    if (!m_otherLoginView->superview() && superview())
        superview()->addSubview(m_otherLoginView);
    m_otherLoginView->setFrame(Rect(w, 0, w, h));
    m_otherLoginView->setAlpha(0);
    m_pushedProvider = m_otherLoginView->webView() ? m_otherLoginView->webView()->providerItem() : nullptr;
    const Rect own = frame();
    // Guarded pointers, because either view may be deleted before an animation block runs.
    QPointer<PostCommentInfoView> self(this);
    QPointer<OtherLoginView> page(m_otherLoginView);
    View::animate(0.3, [self, page, own, w, h] {
        if (page)
            page->setFrame(own);
        if (self)
            self->setFrame(Rect(-w, 0, w, h));
    });
    View::animate(0.4, [self, page] {
        if (self)
            self->setAlpha(0);
        if (page)
            page->setAlpha(1);
    });
}

// Reverses pushView: the composer takes over the page's frame and the page leaves to the right.
// The page is hidden, not deleted; the next accepted tap on a site or the destructor does that.
void PostCommentInfoView::popOtherLoginView()
{
    m_pushedProvider.reset();
    if (!m_otherLoginView)
        return;
    const double w = std::floor(frame().width());
    const double h = std::floor(frame().height());
    QPointer<PostCommentInfoView> self(this);
    QPointer<OtherLoginView> page(m_otherLoginView);
    const Rect pageFrame = m_otherLoginView->frame();
    View::animate(0.3, [self, page, pageFrame, w, h] {
        if (self)
            self->setFrame(pageFrame);
        if (page)
            page->setFrame(Rect(w, 0, w, h));
    });
    View::animate(0.3, [self, page] {
        if (page)
            page->setAlpha(0);
        if (self)
            self->setAlpha(1);
    });
}

void PostCommentInfoView::switchContainerView()
{
    auto* container = new View(Rect(0, 0, frame().width(), frame().height()));
    container->setBackgroundColor(Qt::transparent);
    container->setTag(kContainerTag);
    // Works on a copy of the child list, since moving children changes the original. The container
    // is inserted after the loop so that it is not moved into itself.
    const std::vector<View*> children = subviews();
    for (View* child : children)
        if (child->tag() != OtherLoginView::kTitleBarTag) {
            child->removeFromSuperview();
            container->addSubview(child);
        }
    insertSubview(container, 0);
}

void PostCommentInfoView::bindProviderNotification(const QVariantMap& userInfo)
{
    // Only the result of the page this composer pushed, for a known provider.
    if (!m_otherLoginView || !m_pushedProvider)
        return;
    const ResponseItemPtr response = responseItemFromUserInfo(userInfo);
    if (!response || response->returnCode != 0) {
        popOtherLoginView();
        return;
    }
    // A local copy is needed because popOtherLoginView clears m_pushedProvider, and the log call
    // after it still uses the provider.
    const ProviderItemPtr provider = m_pushedProvider;
    // Matches by the provider value rather than by pointer, so a grid view holding a different
    // item object for the same site is marked too.
    for (const QPointer<ProviderView>& view : m_providerViewList) {
        if (!view || !view->providerItem() || view->providerItem()->provider != provider->provider)
            continue;
        view->providerItem()->bindFlag = true;
        view->selectedImage()->setHidden(false);
        view->setAlpha(1);
    }
    provider->bindFlag = true;
    select(provider, true);
    updateCounter();
    popOtherLoginView();
    LogCenterUserExtend::loggingUserBindWithProvider(provider->shareName);
}

// Reacts to a login from anywhere, not just from the pushed page. The provider item is refreshed
// before the reload because loadProviderView chooses its path by it.
void PostCommentInfoView::onLoginNotification(const QVariantMap& userInfo)
{
    const ResponseItemPtr response = responseItemFromUserInfo(userInfo);
    if (!response || response->returnCode != 0) {
        popOtherLoginView();
        return;
    }
    const UserInterfacePtr user = UserCenter::shareInstance().getCurrentUser();
    m_providerItem = user ? user->providerItem() : nullptr;
    reloadProviderView();
    popOtherLoginView();
    m_textLabel->setText(QStringLiteral("分享至:"));
}

// Counts the trimmed text in UTF-16 units, so "  hi " uses 2 and an emoji outside the basic plane
// uses 2 as well. A negative rest is shown in red and blocks posting.
void PostCommentInfoView::updateCounter()
{
    const int left = kMaxCharacters - int(composerTrimmedText(m_textView->text()).size());
    m_numeberLabel->setText(QStringLiteral("%1个字").arg(left));
    m_numeberLabel->setTextColor(left >= 0 ? kComposerCounterGrey : QColor(Qt::red));
    checkPostBtnState(left);
}

// A rest equal to kMaxCharacters means the trimmed text is empty; a rest of 0 may still be posted.
// The missing-site check applies to sharing only, so a comment can be posted with no site
// selected.
void PostCommentInfoView::checkPostBtnState(int left)
{
    const bool disabled = left == kMaxCharacters || left < 0 || !isLoggedIn()
        || (m_type == 2 && m_sideIdsList.isEmpty());
    m_postBtn->setEnabled(!disabled);
    m_postBtn->titleLabel()->setShadowOffset(disabled ? Size(0, 1) : Size(0, -1));
}

void PostCommentInfoView::textViewDidChange(TextView*)
{
    updateCounter();
}

// Deletions pass. Once the content fills the 140-high text view, which does not scroll, a single
// blank is refused while the text has at most 80 characters: twelve characters spread over many
// line breaks take no further break, but a letter still goes in. Longer text and pasted runs are
// not held back here.
bool PostCommentInfoView::shouldChangeTextInRange(TextView* view, int, int, const QString& replacement)
{
    if (replacement.isEmpty())
        return true;
    const bool full = view->contentSize().height >= 140;
    const bool blank = replacement.size() == 1
        && (replacement == u" " || replacement == u"\t" || replacement == u"\n" || replacement == u"\r");
    return !(full && view->text().size() <= 80 && blank);
}

// Lifts the superview by 100, from y 90 to -10, while editing; textViewDidEndEditing puts it back.
// Both use fixed frames, so a change to one position or size has to be made in the other too.
void PostCommentInfoView::textViewDidBeginEditing(TextView*)
{
    if (View* parent = superview()) {
        QPointer<View> host(parent);
        View::animate(0.3, [host] {
            if (host)
                host->setFrame(Rect(180, -10, 645, 464));
        });
    }
}

void PostCommentInfoView::textViewDidEndEditing(TextView*)
{
    if (View* parent = superview()) {
        QPointer<View> host(parent);
        View::animate(0.3, [host] {
            if (host)
                host->setFrame(Rect(180, 90, 645, 464));
        });
    }
}

void PostCommentInfoView::touchesBegan(const TouchSet&, const Event*)
{
    // Touches on the composer go no further.
}
