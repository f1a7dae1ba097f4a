/*
 * Runs the sharing panel: a dimmed layer with a card that flips between a chooser, a comment
 * editor and a provider's web page. The chooser sends straight to the messaging app, or opens the
 * editor for a provider that is ready and the web page for one that still needs login or binding.
 * A successful answer from that page leads on to the editor. The panel owns the posting step, and
 * both ways of sharing end in answered, which informs the delegate and closes the card. The
 * current album is handed to the card each time it opens.
 */
#include "Class/MidPage/ShareManagerViewController.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"
#include "modules/ImageDownloader/QVImageLoader.h"
#include "modules/LogCenter/LogCenter+PersonalCenter.h"
#include "modules/LogCenter/LogCenter+Player.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/Utility/Classes/M9/M9AlertView.h"
#include "modules/VideoPlayer/QMPlayerCovers.h"
#include "modules/VideoPlayer/QMPlayerServices.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Services.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QFile>

using namespace platform::ui;
using namespace platform::ui::fonts;

namespace {

const char* const kShareBindListNotification = "kNotificationDidUpdateBindList";
const char* const kShareLoginNotification = "QV_user_login_notification";
const Rect kShareFaceFrame(15, 25, 590, 300);
const QColor kShareGreyText(97, 94, 94); // 0.38, 0.37, 0.37
const QColor kShareDarkText(51, 51, 51); // 0.2

// Maps a level from 0 to 1 onto 0 to 255, with 0.5 added so that the cast rounds: 0.87 gives
// 221.85, then 222.
QColor shareGrey(double level)
{
    const int v = int(level * 255 + 0.5);
    return QColor(v, v, v);
}

std::shared_ptr<SharePanelShell> sharePanelShell()
{
    return platform::service<SharePanelShell>();
}

bool shareHasNetwork()
{
    // Any state other than NotReachable counts as a network, whatever the kind of connection.
    return ConfigurationCenter::sharedCenter().currentReachabilityStatus() != platform::NotReachable;
}

// An empty passport is what the code below takes as nobody being logged in.
QString sharePassport()
{
    return platform::service<QMPlayerUserCenter>()->currentUserPassport();
}

// The provider the current user logged in with, when a passport is held.
ProviderItemPtr shareUserProvider()
{
    if (sharePassport().isEmpty())
        return nullptr;
    const UserInterfacePtr user = UserCenter::shareInstance().getCurrentUser();
    return user ? user->providerItem() : nullptr;
}

// The button comes back without a parent or a target; the caller adds both. Only the warm style
// sets colours for the disabled state, which the post button starts in, while the common style
// sets one for the highlighted state.
Button* shareStyledButton(const Rect& frame, const QString& title, bool warm)
{
    auto* button = new Button(frame);
    button->setBackgroundImage(
        Image::named(warm ? QStringLiteral("BtnAlertBg-Warm.png") : QStringLiteral("BtnAlertBg-Common.png"))
            .stretchable(10, 10));
    button->setTitle(title);
    button->titleLabel()->setFont(systemFont(18));
    if (warm) {
        button->setTitleColor(Qt::white);
        button->setTitleShadowColor(QColor::fromRgbF(0.63, 0, 0));
        button->setTitleColor(QColor::fromRgbF(0.78, 0.47, 0.47), ControlStateDisabled);
        button->setTitleShadowColor(QColor::fromRgbF(0.92, 0.6, 0.6), ControlStateDisabled);
    } else {
        button->setTitleColor(kShareGreyText);
        button->setTitleColor(Qt::white, ControlStateHighlighted);
        button->setTitleShadowColor(shareGrey(0.91));
    }
    button->titleLabel()->setShadowOffset(Size(0, -1));
    return button;
}

ImageView* shareImageView(const Rect& frame, const Image& image)
{
    auto* view = new ImageView(frame);
    view->setImage(image);
    return view;
}

Label* shareLabel(const Rect& frame, const QFont& font, const QColor& colour, TextAlignment alignment)
{
    auto* label = new Label(frame);
    label->setFont(font);
    label->setTextColor(colour);
    label->setTextAlignment(alignment);
    label->setBackgroundColor(Qt::transparent);
    return label;
}

// Accepts a null album and may return null, so callers test the item before reading its ids or
// texts.
VideoItemPtr shareCurrentItem(const VideoAlbumPtr& album)
{
    return album ? album->currVideoItem() : nullptr;
}

void shareAlert(const QString& title, const QString& message)
{
    auto* alert = new M9AlertView(title, message);
    alert->addButtonWithTitle(QStringLiteral("确定"));
    alert->show();
}

} // namespace

// An empty result means there is nothing to report, and shareDidFinished then shows no alert.
// Cancelling shares the general failure text with network and sending errors.
QString messagingShareFailureText(MessagingShareResult result)
{
    switch (result) {
    case MessagingShareResult::NotInstalled:
        return QStringLiteral("哎呀，您还没有安装微信。");
    case MessagingShareResult::Unsupported:
        return QStringLiteral("哎呀，您的微信版本太低，请升级到微信4.0以上版本。");
    case MessagingShareResult::NoVideoAddress:
    case MessagingShareResult::UserCancelled:
    case MessagingShareResult::NoNetwork:
    case MessagingShareResult::GeneralError:
    case MessagingShareResult::SendFailed:
    case MessagingShareResult::AuthDenied:
        return QStringLiteral("哎呀，分享失败，请稍后再试。");
    default:
        return {};
    }
}

// ==================================================================== chooser

ShareChooseView::ShareChooseView(ShareInfoView* card) : View(kShareFaceFrame), m_card(card)
{
    setBackgroundColor(Qt::transparent);
    // Only the look is set up here. The panel attaches the closing action in openCard, because
    // closing concerns the whole panel and not just this face.
    m_closeBtn = shareStyledButton(Rect(12, 10, 104, 45), QStringLiteral("取消"), false);
    addSubview(m_closeBtn);
    auto* title = shareLabel(Rect(120, 10, 340, 40), boldSystemFont(20), kShareDarkText, TextAlignment::Center);
    title->setText(QStringLiteral("分 享"));
    addSubview(title);
    addSubview(shareImageView(Rect(48, 95, 25, 27), Image::named(QStringLiteral("DetailsPageComment-Icon-Sharemask.png"))));
    auto* caption = shareLabel(Rect(82, 98, 60, 20), systemFont(17), kShareDarkText, TextAlignment::Left);
    caption->setText(QStringLiteral("分享至"));
    addSubview(caption);

    // The tag tells the two buttons apart later: 0 is the chat and 1 the friends' circle.
    // shareWeiXin passes it on as the destination.
    auto makeWeixin = [this](int tag, double x, const char* picture, const QString& text, double labelX) {
        auto* button = new Button(Rect(x, 155, 58, 58));
        button->setTag(tag);
        button->setImage(Image::named(QString::fromLatin1(picture)));
        button->addTarget(this, &ShareChooseView::shareWeiXin, ControlEventTouchUpInside);
        addSubview(button);
        auto* label = shareLabel(Rect(labelX, 220, 100, 20), systemFont(15), kShareGreyText, TextAlignment::Center);
        label->setText(text);
        addSubview(label);
        return button;
    };
    m_chatBtn = makeWeixin(0, 45, "weixin.png", QStringLiteral("微信好友"), 25);
    m_momentsBtn = makeWeixin(1, 175, "weixin-FriendCircle.png", QStringLiteral("微信朋友圈"), 155);
    auto* divider = new View(Rect(290, 155, 1, 60));
    divider->setBackgroundColor(shareGrey(0.87));
    addSubview(divider);

    m_weixinShare = std::make_unique<MessagingShare>(this);
    QFile thumb(platform::Bundle::main().pathForResource(QString::fromLatin1(kMessagingShareDefaultThumb)));
    // If the picture can't be opened, no default thumbnail is set and the chooser still works.
    if (thumb.open(QIODevice::ReadOnly))
        m_weixinShare->setDefaultThumbData(thumb.readAll());

    if (!sharePassport().isEmpty()) {
        const QPointer<ShareChooseView> self(this);
        // The observer is registered before the reload is requested, so the notification can't
        // slip past. The provider buttons appear only once that notification arrives.
        m_bindListObserver = platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(kShareBindListNotification), nullptr, [self](const platform::Notification&) {
                if (self)
                    self->loadBindView();
            });
        sharePanelShell()->reloadProviderList();
    } else {
        // With no passport there is no bind list to wait for. The delay of 0 puts the loading off
        // until construction is over, since loadBindView calls back into the card that is still
        // creating this view.
        platform::performAfterDelay(this, 0, [self = QPointer<ShareChooseView>(this)] {
            if (self)
                self->loadBindView();
        });
    }
}

ShareChooseView::~ShareChooseView()
{
    // The observer goes first so that no notification starts loadBindView during teardown. The
    // sharer goes next, as it was given this view to report to.
    m_bindListObserver.reset();
    m_weixinShare.reset();
}

// Builds up to two provider buttons and works out where each one leads. It adds views without
// removing earlier ones, so a rebuild has to go through reloadBindView.
void ShareChooseView::loadBindView()
{
    // The observer serves once. If it stayed, a later bind list notification would lay a second
    // set of buttons over the first.
    m_bindListObserver.reset();
    const ProviderItemPtr own = shareUserProvider();
    // A user who logged in through a provider is offered that one alone; otherwise the shell's
    // list is used.
    m_bindProviderList = own ? QList<ProviderItemPtr>{own} : sharePanelShell()->providerList();
    m_opensEditor.assign(2, false);
    const double buttonX[] = {350, 480};
    const double labelX[] = {330, 460};
    for (int i = 0; i < 2 && i < m_bindProviderList.size(); ++i) {
        const ProviderItemPtr provider = m_bindProviderList.at(i);
        // A null entry leaves its place empty instead of moving the next provider up, so tag,
        // position and list index stay equal.
        if (!provider)
            continue;
        auto* button = new Button(Rect(buttonX[i], 155, 58, 58));
        button->setTag(i);
        button->addTarget(this, &ShareChooseView::providerTapped, ControlEventTouchUpInside);
        addSubview(button);
        auto* label = shareLabel(Rect(labelX[i], 220, 100, 20), systemFont(15), kShareGreyText, TextAlignment::Center);
        label->setTag(101 + i);
        label->setText(provider->shareName);
        addSubview(label);
        QString icon = provider->iconShareLarge;
        // Only the left button falls back to the login icon. If the address is still empty,
        // loadPicture ignores it and the button has no picture.
        if (icon.isEmpty() && i == 0)
            icon = provider->iconLoginLarge;
        if (m_card)
            m_card->loadPicture(icon, button);
        // The user's own provider is already logged in and a bound one is ready, so both go to the
        // editor. Others must pass through the web page first.
        m_opensEditor[size_t(i)] = own != nullptr || provider->bindFlag;
        (i == 0 ? m_providerLeftBtn : m_providerRightBtn) = button;
        (i == 0 ? m_providerLeftLabel : m_providerRightLabel) = label;
    }
}

// Clears the old buttons and labels, then reads the provider list afresh, so a login or binding
// made since the last build shows up.
void ShareChooseView::reloadBindView()
{
    for (auto* p : {&m_providerLeftBtn, &m_providerRightBtn})
        if (*p)
            (*p)->removeAndDelete();
    for (auto* p : {&m_providerLeftLabel, &m_providerRightLabel})
        if (*p)
            (*p)->removeAndDelete();
    loadBindView();
}

// Lets a tap go straight to the editor after a successful login or binding, without a rebuild. The
// mark lasts until loadBindView next works out the flags. Indexing is in range because a filled
// provider list means loadBindView has already given the flags two entries.
void ShareChooseView::markProviderBound(const ProviderItemPtr& provider)
{
    for (int i = 0; i < m_bindProviderList.size() && i < 2; ++i)
        if (provider && m_bindProviderList.at(i) && m_bindProviderList.at(i)->provider == provider->provider)
            m_opensEditor[size_t(i)] = true;
}

void ShareChooseView::providerTapped(Button* sender)
{
    if (!m_card)
        return;
    const int index = sender->tag();
    // The bounds test covers a tag without a flag, which is then treated as not ready and sent to
    // the web page.
    if (index >= 0 && size_t(index) < m_opensEditor.size() && m_opensEditor[size_t(index)])
        m_card->showCommentView(index);
    else
        m_card->showOtherWebView(index);
}

void ShareChooseView::shareWeiXin(Button* sender)
{
    if (!m_card)
        return;
    const int tag = sender->tag();
    const VideoAlbumPtr album = m_card->videoAlbum();
    const VideoItemPtr item = shareCurrentItem(album);
    if (tag == 0 || tag == 1) {
        // Without a current item both ids are logged as 0. Logging comes before the sending, so it
        // counts attempts and not successes.
        const QString aid = QString::number(item ? item->aid : 0);
        const QString vid = QString::number(item ? item->vid : 0);
        const QString provider = tag == 0 ? QStringLiteral("1") : QStringLiteral("2");
        if (m_card->isFromPlayer())
            LogCenterVideoPlayerExtend::loggingPlayerShareWithAid(aid, vid, provider);
        else
            LogCenterVideoDetailExtend::loggingMiddlePageClickShareToSNSWithAid(aid, vid, provider);
    }
    const QString appId = platform::Bundle::main().stringForInfoDictionaryKey(QStringLiteral("MessagingAppID"));
    // The picture comes from the album and the texts and play address from the current item.
    // Missing parts are passed as empty strings, and the result comes back in shareDidFinished.
    m_weixinShare->shareToWeiXin(appId, album && album->albumInfo ? album->albumInfo->bigVideoImageUrl : QString(),
                                 item ? item->videoTitle : QString(), item ? item->videoDescription : QString(),
                                 item ? item->webPlayUriString : QString(), tag);
}

void ShareChooseView::shareDidFinished(MessagingShareResult result)
{
    if (result == MessagingShareResult::Sent) {
        // Despite the name, this also ends a messaging share: the panel tells its delegate of the
        // success and closes the card half a second later. On failure the chooser stays open for
        // another try.
        if (m_card && m_card->shareVC())
            m_card->shareVC()->postCommentRequestFinish();
        return;
    }
    const QString text = messagingShareFailureText(result);
    if (!text.isEmpty())
        shareAlert(QStringLiteral("分享失败"), text);
}

// ==================================================================== editor

ShareCommentView::ShareCommentView(ShareInfoView* card) : View(kShareFaceFrame), m_card(card)
{
    setBackgroundColor(Qt::transparent);
    m_backBtn = shareStyledButton(Rect(12, 10, 104, 45), QStringLiteral("返回"), false);
    addSubview(m_backBtn);
    m_postBtn = shareStyledButton(Rect(460, 10, 104, 45), QStringLiteral("立即分享"), true);
    // Starts disabled because the editor is empty; textViewDidChange turns it on. The card
    // attaches the action of the back button and the panel that of this one.
    m_postBtn->setEnabled(false);
    addSubview(m_postBtn);
    m_titleLabel = shareLabel(Rect(120, 10, 340, 40), boldSystemFont(20), kShareDarkText, TextAlignment::Center);
    addSubview(m_titleLabel);
    m_imageView = shareImageView(Rect(15, 80, 160, 120), Image::named(QStringLiteral("default-PostHorizontal.png")));
    addSubview(m_imageView);
    m_nameLabel = shareLabel(Rect(250, 105, 290, 40), systemFont(17), kShareGreyText, TextAlignment::Left);
    addSubview(m_nameLabel);
    auto* source = shareLabel(Rect(250, 145, 290, 40), systemFont(17), kShareGreyText, TextAlignment::Left);
    source->setText(QStringLiteral("来自Quma视频客户端"));
    addSubview(source);
    ImageView* box = shareImageView(
        Rect(15, 225, 550, 60), Image::named(QStringLiteral("DetailsPageComment-TxtFieldBgmask.png")).stretchable(10, 10));
    addSubview(box);
    m_textView = new TextView(Rect(25, 230, 540, 55));
    m_textView->setFont(systemFont(18));
    m_textView->setBackgroundColor(Qt::transparent);
    m_textView->setTextDelegate(this, this);
    // The box is drawn above and left of the text view: a click anywhere in it edits.
    m_textView->setTouchOutsets(TouchOutsets::reaching(m_textView->frame(), box->frame()));
    addSubview(m_textView);
    m_numeberLabel = shareLabel(Rect(525, 260, 30, 20), systemFont(15), shareGrey(0.5), TextAlignment::Right);
    m_numeberLabel->setText(QString::number(kShareCommentLimit));
    addSubview(m_numeberLabel);
}

void ShareCommentView::setupUIWithProviderItem(const ProviderItemPtr& provider)
{
    // A null provider keeps the one from the last call. resetCommentView doesn't clear it either,
    // so the provider chosen before a web page is still known when the page answers.
    if (provider)
        m_providerItem = provider;
    m_titleLabel->setText(QStringLiteral("分享至%1").arg(m_providerItem ? m_providerItem->shareName : QString()));
    const VideoAlbumPtr album = m_card ? m_card->videoAlbum() : nullptr;
    const VideoItemPtr item = shareCurrentItem(album);
    QString name = item ? item->videoTitle : QString();
    // The album's titles stand in when the item has none: first its video title, then its album
    // title.
    if (name.isEmpty() && album && album->albumInfo)
        name = album->albumInfo->videoTitle.isEmpty() ? album->albumInfo->albumTitle : album->albumInfo->videoTitle;
    m_nameLabel->setText(name);
}

void ShareCommentView::resetCommentView()
{
    m_nameLabel->setText(QString());
    m_textView->setText(QString());
    m_titleLabel->setText(QString());
    m_numeberLabel->setText(QString::number(kShareCommentLimit));
    m_numeberLabel->setTextColor(shareGrey(0.5));
    m_postBtn->setEnabled(false);
}

// Runs the change handler itself so that the counter and the post button match the new text.
void ShareCommentView::setCommentText(const QString& text)
{
    m_textView->setText(text);
    textViewDidChange(m_textView);
}

void ShareCommentView::textViewDidChange(TextView*)
{
    // Blanks at both ends don't count. Three letters between spaces lower the counter by 3, and
    // text over the limit gives a negative number, shown in red.
    const int remaining = kShareCommentLimit - int(m_textView->text().trimmed().size());
    m_numeberLabel->setText(QString::number(remaining));
    m_numeberLabel->setTextColor(remaining >= 0 ? shareGrey(0.5) : QColor(Qt::red));
    // A remainder equal to the limit means the text is empty or blank, so posting stays off. The
    // user must be valid as well.
    m_postBtn->setEnabled(remaining >= 0 && remaining < kShareCommentLimit
                          && platform::service<QMPlayerUserCenter>()->currentUserIsValid());
}

bool ShareCommentView::shouldChangeTextInRange(TextView* view, int, int, const QString& replacement)
{
    // Only a single typed space or line break is examined. Letters, deletions and longer pasted
    // text pass.
    if (replacement.size() != 1 || !replacement.at(0).isSpace())
        return true;
    // Refuses the blank when the content is tall but short on characters, which points to many
    // line breaks. At a height of 200, 40 characters block another break, while 81 don't.
    return !(view->contentSize().height >= 190 && view->text().size() <= 80);
}

void ShareCommentView::textViewDidBeginEditing(TextView*)
{
    // Raises the card by 200 while editing. textViewDidEndEditing lowers it by the same amount, so
    // the two numbers must change together or the card drifts with each edit.
    if (m_card)
        View::animate(0.3, [card = m_card] { card->setCenter(Point(card->center().x, card->center().y - 200)); });
}

void ShareCommentView::textViewDidEndEditing(TextView*)
{
    if (m_card)
        View::animate(0.3, [card = m_card] { card->setCenter(Point(card->center().x, card->center().y + 200)); });
}

// ==================================================================== card

ShareInfoView::ShareInfoView(ShareManagerViewController* panel) : View(Rect(0, 0, 620, 350)), m_shareVC(panel)
{
    auto* bg = shareImageView(bounds(), Image::named(QStringLiteral("Upload-Bg.png")).stretchable(80, 100));
    addSubview(bg);
    setUserInteractionEnabled(true);
    m_commentView = new ShareCommentView(this);
    m_commentView->backBtn()->addTarget(this, &ShareInfoView::showChooseView, ControlEventTouchUpInside);
    // The editor starts hidden and the chooser visible, which sets up the rule that flipTo keeps:
    // one face shows at a time.
    m_commentView->setHidden(true);
    addSubview(m_commentView);
    m_chooseView = new ShareChooseView(this);
    addSubview(m_chooseView);
    const QPointer<ShareInfoView> self(this);
    // The shell may return no web face, so later uses test it. The callback lets the page lead
    // back to the chooser and holds the card weakly, since the page belongs to the shell's side.
    m_webFace = sharePanelShell()->makeProviderWebFace(kShareFaceFrame, [self] {
        if (self)
            self->showChooseView();
    });
    if (m_webFace) {
        m_webFace->setHidden(true);
        addSubview(m_webFace);
    }
    // Registered last, when the faces they work on exist. The flag tells providerPageAnswered
    // whether the answer is to a binding or to a login.
    auto& center = platform::NotificationCenter::defaultCenter();
    m_observers.push_back(center.addObserver(QString::fromLatin1(kNotificationBindThirdParty), nullptr,
                                             [self](const platform::Notification& note) {
                                                 if (self)
                                                     self->providerPageAnswered(note.userInfo, true);
                                             }));
    m_observers.push_back(center.addObserver(QString::fromLatin1(kShareLoginNotification), nullptr,
                                             [self](const platform::Notification& note) {
                                                 if (self)
                                                     self->providerPageAnswered(note.userInfo, false);
                                             }));
}

ShareInfoView::~ShareInfoView()
{
    // Notifications are stopped before the members go, then the image loader, which was given this
    // card as its receiver.
    m_observers.clear();
    m_imageLoader.reset();
}

void ShareInfoView::flipTo(View* face)
{
    View::transitionWithView(this, 1.0, ViewTransition::FlipFromRight, [this, face] {
        // Hides each face but the given one. The casts give the list a single element type, and a
        // missing web face is skipped.
        for (View* f : {static_cast<View*>(m_chooseView.data()), static_cast<View*>(m_commentView.data()), m_webFace.data()})
            if (f)
                f->setHidden(f != face);
    });
}

// Going back drops the typed comment and rebuilds the provider buttons before the flip, so the
// chooser turns up with the present binding state.
void ShareInfoView::showChooseView()
{
    m_commentView->resetCommentView();
    m_chooseView->reloadBindView();
    flipTo(m_chooseView);
}

void ShareInfoView::showCommentViewForProvider(const ProviderItemPtr& provider)
{
    m_commentView->setupUIWithProviderItem(provider);
    loadPicture(videoPictureUrl(), m_commentView->imageView());
    flipTo(m_commentView);
}

void ShareInfoView::showCommentView(int providerIndex)
{
    // The provider the user logged in with wins over the tapped index. The index counts only when
    // there is none, and one outside the list leaves the provider null, so the editor keeps its
    // earlier one.
    ProviderItemPtr provider = shareUserProvider();
    if (!provider) {
        const QList<ProviderItemPtr> list = sharePanelShell()->providerList();
        if (providerIndex >= 0 && providerIndex < list.size())
            provider = list.at(providerIndex);
    }
    showCommentViewForProvider(provider);
}

void ShareInfoView::showOtherWebView(int providerIndex)
{
    const QList<ProviderItemPtr> list = sharePanelShell()->providerList();
    if (!m_webFace || providerIndex < 0 || providerIndex >= list.size())
        return;
    const ProviderItemPtr provider = list.at(providerIndex);
    // A held passport means the provider is added to an existing account; without one the page
    // performs a login. The same choice picks the address and the notification name, and the two
    // must agree for the right observer to receive the answer.
    const bool binding = !sharePassport().isEmpty();
    const QString url = binding ? UserCenter::shareInstance().constructBindUrlWithProvider(provider)
                                : UserCenter::shareInstance().constructLoginUrlWithProvider(provider);
    sharePanelShell()->loadProviderPage(m_webFace, url, provider,
                                        binding ? QString::fromLatin1(kNotificationBindThirdParty)
                                                : QString::fromLatin1(kShareLoginNotification));
    // Stores the provider in the editor before the page shows, so that providerPageAnswered can
    // fall back on it.
    m_commentView->setupUIWithProviderItem(provider);
    flipTo(m_webFace);
}

void ShareInfoView::providerPageAnswered(const QVariantMap& userInfo, bool binding)
{
    // These notifications can also come from logins elsewhere in the program. Only a visible web
    // face shows that this card is waiting for one.
    if (!m_webFace || m_webFace->isHidden())
        return;
    const auto response = userInfo.value(QString::fromLatin1(kResponseItem)).value<ResponseItemPtr>();
    // A missing response counts as a failure, like a return code other than 0, and leads back to
    // the chooser.
    if (!response || response->returnCode != 0) {
        flipTo(m_chooseView);
        return;
    }
    // After a binding the page knows its provider; after a login the new user does. If neither
    // names one, the provider stored by showOtherWebView is used.
    ProviderItemPtr provider = binding ? sharePanelShell()->providerOfWebFace(m_webFace) : shareUserProvider();
    if (!provider)
        provider = m_commentView->providerItem();
    m_chooseView->markProviderBound(provider);
    if (binding) {
        // A binding changes the shell's provider list, so it is fetched again. A login skips this
        // step and the binding log.
        sharePanelShell()->reloadProviderList();
        LogCenterUserExtend::loggingUserBindWithProvider(provider ? provider->shareName : QString());
    }
    showCommentViewForProvider(provider);
}

QString ShareInfoView::videoPictureUrl() const
{
    // The current episode's picture; a single film's own video, or an album
    // whose episodes are not known yet, shows the album's poster.
    VideoItemPtr item = shareCurrentItem(m_videoAlbum);
    if (!item && m_videoAlbum)
        item = m_videoAlbum->singleVideoItem;
    // The large picture is preferred to the horizontal one, first for the item and then for the
    // album. An item with neither falls through to the album, and the result may be empty, which
    // loadPicture ignores.
    for (const QString& url : {item ? item->bigVideoImageUrl : QString(), item ? item->bigHorImageUrl : QString()})
        if (!url.isEmpty())
            return url;
    const auto info = m_videoAlbum ? m_videoAlbum->albumInfo : nullptr;
    if (!info)
        return {};
    return info->bigVideoImageUrl.isEmpty() ? info->bigHorImageUrl : info->bigVideoImageUrl;
}

void ShareInfoView::loadPicture(const QString& url, View* target)
{
    if (url.isEmpty() || !target)
        return;
    if (!m_imageLoader)
        m_imageLoader = std::make_unique<QVImageLoader>(QString(), this, true, false);
    // The target is noted before the load starts, so that a picture delivered at once still finds
    // it. Several targets may wait for the same address.
    m_pictureTargets.append({url, target});
    m_imageLoader->loadImageWithURL(url, this);
}

void ShareInfoView::imageLoaderDidLoadImage(QVImageLoader&, const QImage& image, const QString& url)
{
    // Runs backwards because removeAt moves later entries down: removing entry 1 of three puts
    // entry 2 in its place, and that one has already been looked at. One picture serves each
    // target waiting for its address.
    for (qsizetype i = m_pictureTargets.size() - 1; i >= 0; --i) {
        if (m_pictureTargets.at(i).first != url)
            continue;
        View* target = m_pictureTargets.at(i).second;
        if (auto* button = qobject_cast<Button*>(target))
            button->setImage(Image(image));
        else if (auto* view = qobject_cast<ImageView*>(target))
            view->setImage(Image(image));
        m_pictureTargets.removeAt(i);
    }
}

// ==================================================================== panel

ShareManagerViewController::ShareManagerViewController(QMPlayerShareBoardDelegate* delegate) : m_delegate(delegate) {}

ShareManagerViewController::~ShareManagerViewController()
{
    m_delegate = nullptr;
}

void ShareManagerViewController::loadView()
{
    auto* root = new View(Rect(0, 0, 1024, 748));
    root->setBackgroundColor(Qt::transparent);
    // Input stays off while no card is open; openCard turns it on and closeShareInfoView off
    // again.
    root->setUserInteractionEnabled(false);
    setView(root);
}

void ShareManagerViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto* dimmer = new View(Rect(0, 0, 1024, 748));
    dimmer->setBackgroundColor(Qt::black);
    // Starts invisible; openCard fades it to 0.2 together with the card.
    dimmer->setAlpha(0);
    dimmer->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    view()->addSubview(dimmer);
    m_postCommentBackgroundView = dimmer;
}

// The flag lives on the card, so a call made before openCard has created the card has no effect.
// Without a card, isFromPlayer answers false.
void ShareManagerViewController::setIsFromPlayer(bool fromPlayer)
{
    if (m_shareInfoView)
        m_shareInfoView->setIsFromPlayer(fromPlayer);
}

bool ShareManagerViewController::isFromPlayer() const
{
    return m_shareInfoView && m_shareInfoView->isFromPlayer();
}

void ShareManagerViewController::showShareInfoView()
{
    if (!shareHasNetwork()) {
        sharePanelShell()->CannotConnectToQumaVideoAlert();
        // With no network the whole panel leaves its parent, so it has to be added again before
        // another attempt.
        view()->removeFromSuperview();
        return;
    }
    openCard();
}

void ShareManagerViewController::openCard()
{
    // The card is built on first use and kept after closing, when it is only transparent. The
    // buttons are connected here once, so reopening doesn't attach the actions twice.
    if (!m_shareInfoView) {
        auto* card = new ShareInfoView(this);
        const Rect b = view()->bounds();
        card->setCenter(Point(b.width() / 2, b.height() / 2));
        card->chooseView()->closeBtn()->addTarget(this, &ShareManagerViewController::closeShareInfoView,
                                                  ControlEventTouchUpInside);
        card->commentView()->postBtn()->addTarget(this, &ShareManagerViewController::postComment,
                                                  ControlEventTouchUpInside);
        card->setAlpha(0);
        view()->addSubview(card);
        m_shareInfoView = card;
    }
    // The card lies over the page: its video waits until the card closes.
    platform::service<QMPlayerCovers>()->cover(m_shareInfoView);
    // Set at each opening, as the album may have changed since the card was built. It has to come
    // before videoPictureUrl, which reads the card's album.
    m_shareInfoView->setVideoAlbum(m_videoAlbum);
    m_shareInfoView->loadPicture(m_shareInfoView->videoPictureUrl(), m_shareInfoView->commentView()->imageView());
    view()->setUserInteractionEnabled(true);
    View::animate(0.5, [card = m_shareInfoView, dimmer = m_postCommentBackgroundView] {
        if (card)
            card->setAlpha(1);
        if (dimmer)
            dimmer->setAlpha(0.2);
    });
}

void ShareManagerViewController::showPostCommentInfoView()
{
    if (!shareHasNetwork()) {
        sharePanelShell()->CannotConnectToQumaVideoAlert();
        view()->removeFromSuperview();
        return;
    }
    const UserInterfacePtr user = UserCenter::shareInstance().getCurrentUser();
    const ProviderItemPtr provider = user ? user->providerItem() : nullptr;
    // Having no provider is fine here: an account with a passport can still share through one from
    // the list. Only a provider that doesn't support sharing is turned down, with an alert.
    if (!provider || provider->isShareFeed) {
        if (!sharePassport().isEmpty()) {
            openCard();
            return;
        }
        if (m_delegate)
            m_delegate->userNotLogin();
    } else {
        shareAlert(QStringLiteral("%1暂不支持分享").arg(provider->loginName), QString());
    }
    // Reached when the user isn't logged in or the provider can't share. The panel stays in place
    // but shows no dimming and takes no input.
    if (m_postCommentBackgroundView)
        m_postCommentBackgroundView->setAlpha(0);
    view()->setUserInteractionEnabled(false);
}

// Ends the covering begun in openCard, fades the card and returns input to the page. The delegate
// is told at each call, and a post makes two: one on sending and one after the answer.
void ShareManagerViewController::closeShareInfoView()
{
    platform::service<QMPlayerCovers>()->lift(m_shareInfoView);
    View::animate(0.3, [card = m_shareInfoView, dimmer = m_postCommentBackgroundView] {
        // A card that is already transparent is left alone, which makes a repeated call harmless
        // to the display.
        if (card && card->alpha() > 0) {
            card->setAlpha(0);
            if (dimmer)
                dimmer->setAlpha(0);
        }
    });
    view()->setUserInteractionEnabled(false);
    if (m_delegate)
        m_delegate->shareManagerViewClosed();
}

void ShareManagerViewController::waitingViewShow(bool show)
{
    if (!show) {
        if (m_waitingView)
            m_waitingView->setHidden(true);
        return;
    }
    // The waiting picture is built once and then hidden and shown. The spinner sits at its middle:
    // a picture of 100 by 80 puts it at (50, 40).
    if (!m_waitingView) {
        const Image frame = Image::named(QStringLiteral("login_waiting_frame.png"));
        auto* waiting = shareImageView(Rect(Point(), frame.size()), frame);
        auto* spinner = new ActivityIndicatorView(ActivityIndicatorViewStyle::WhiteLarge);
        spinner->setCenter(Point(frame.size().width / 2, frame.size().height / 2));
        spinner->startAnimating();
        waiting->addSubview(spinner);
        m_waitingView = waiting;
    }
    // Centred at each showing, in case the bounds have changed since the last one.
    const Rect b = view()->bounds();
    m_waitingView->setCenter(Point(b.width() / 2, b.height() / 2));
    m_waitingView->setHidden(false);
    view()->addSubview(m_waitingView);
}

void ShareManagerViewController::postComment()
{
    // Unlike at opening, a missing network leaves the card and the typed text in place for another
    // try.
    if (!shareHasNetwork()) {
        sharePanelShell()->CannotConnectToQumaVideoAlert();
        return;
    }
    if (sharePassport().isEmpty() || !m_shareInfoView)
        return;
    // Stays set until answered clears it, whether the post succeeds or fails.
    m_sharing = true;
    ShareCommentView* editor = m_shareInfoView->commentView();
    const VideoItemPtr item = shareCurrentItem(m_videoAlbum);
    const ProviderItemPtr provider = editor->providerItem();
    auto request = std::make_shared<RequestItem>();
    // The request may outlive the panel, so both callbacks hold it weakly and do nothing once it
    // is gone.
    const QPointer<ShareManagerViewController> self(this);
    request->setDelegateTarget(
        RequestOwner(static_cast<QObject*>(this)),
        [self](const ResponseItemPtr&) {
            if (self)
                self->answered(true);
        },
        [self](const ResponseItemPtr&) {
            if (self)
                self->answered(false);
        });
    // Ids and album type are sent as text, with 0 for whatever isn't known. The outcome comes
    // later through one of the two callbacks above.
    UserCenter::shareInstance().shareTwitterWithContent(
        editor->textView()->text(), QString::number(item ? item->vid : 0),
        QString::number(m_videoAlbum && m_videoAlbum->albumInfo ? m_videoAlbum->albumInfo->albumType : 0), provider,
        request);
    const QString aid = QString::number(m_videoAlbum && m_videoAlbum->albumInfo ? m_videoAlbum->albumInfo->aid : 0);
    const QString vid = QString::number(item ? item->vid : 0);
    const QString site = QString::number(provider ? provider->siteId : 0);
    if (isFromPlayer()) {
        LogCenterVideoPlayerExtend::loggingPlayerShareWithAid(aid, vid, site);
    } else {
        LogCenterVideoDetailExtend::loggingMiddlePageClickShareToSNSWithAid(aid, vid, site);
        // Only the detail page shows the waiting picture. answered makes the same test before
        // hiding it, so the two conditions belong together.
        waitingViewShow(true);
    }
    if (m_delegate)
        m_delegate->sendingPostCommentInfo();
    // The card closes as soon as the request is handed over. Success or failure reaches the
    // delegate afterwards.
    closeShareInfoView();
}

// Common end of a post and of a messaging share. It clears the waiting state first and then
// informs the delegate, which may be null.
void ShareManagerViewController::answered(bool succeeded)
{
    if (!isFromPlayer())
        waitingViewShow(false);
    m_sharing = false;
    if (m_delegate) {
        if (succeeded)
            m_delegate->shareSuccess();
        else
            m_delegate->shareFailed();
    }
    // For a messaging share this closes the card, which is still open. After a post the card has
    // already faded, so only the remaining steps of closeShareInfoView run again.
    platform::performAfterDelay(this, 0.5, [self = QPointer<ShareManagerViewController>(this)] {
        if (self)
            self->closeShareInfoView();
    });
}

void ShareManagerViewController::postCommentRequestFinish()
{
    answered(true);
}

// Reports a failure by the same path as a success, so the closing half a second later happens here
// too.
void ShareManagerViewController::postCommentRequestFailed()
{
    answered(false);
}
