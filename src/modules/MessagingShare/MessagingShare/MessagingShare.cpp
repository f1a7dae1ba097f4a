/*
 * Shares a video with the messaging app and reports the outcome to a delegate. shareToWeiXin
 * checks the conditions, stores the texts in members and either sends at once or first downloads a
 * thumbnail; both ways meet in sendMessage. m_requestForImageDownload identifies the current
 * download, and an answer from any other request is ignored. The app's reply comes back
 * separately, as a posted address that handleOpenURL passes to the app's interface, which calls
 * messagingAppDidAnswer.
 */
#include "modules/MessagingShare/MessagingShare/MessagingShare.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/MessagingShare/Logging.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Application.h"

#include <QFile>
#include <QUrl>

namespace {

std::shared_ptr<MessagingApp> messagingApp()
{
    return platform::service<MessagingApp>();
}

// A file that cannot be read gives empty data, not a failed share. Since shareToWeiXin loads the
// picture whenever its stored copy is empty, the next share tries again.
QByteArray messagingShareBundledThumb()
{
    QFile file(platform::Bundle::main().pathForResource(QString::fromLatin1(kMessagingShareDefaultThumb)));
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcMessagingShare) << "the default thumbnail cannot be read";
        return {};
    }
    return file.readAll();
}

} // namespace

MessagingShare::MessagingShare(MessagingShareDelegate* delegate) : m_delegate(delegate)
{
    const platform::GuardRef alive = guard().ref();
    m_openUrlObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kWeiXinHandleOpenUrlNotification), nullptr,
        [this, alive](const platform::Notification& note) {
            if (alive.alive())
                handleOpenURL(note.userInfo.value(QString::fromLatin1(kWeiXinShareAppURLKey)).toUrl());
        });
}

MessagingShare::~MessagingShare()
{
    // The observer goes first, so that no returning address is handled during the teardown. The
    // download is then dropped without telling the delegate anything.
    m_openUrlObserver.reset();
    stopDownload();
    m_delegate = nullptr;
}

bool MessagingShare::isOpendByWeiXin(const QVariant& sourceApplication)
{
    // Only a variant that really holds a QString is compared; other types, such as a byte array,
    // are refused instead of converted.
    if (!sourceApplication.isValid() || sourceApplication.isNull()
        || sourceApplication.typeId() != QMetaType::QString)
        return false;
    return sourceApplication.toString() == QLatin1String(kMessagingAppBundleIdentifier);
}

MessagingShareResult MessagingShare::resultOfAnswer(int errorCode)
{
    switch (errorCode) {
    case kMessagingAppSuccess: return MessagingShareResult::Sent;
    case kMessagingAppUserCancel: return MessagingShareResult::UserCancelled;
    case kMessagingAppSentFail: return MessagingShareResult::SendFailed;
    case kMessagingAppAuthDeny: return MessagingShareResult::AuthDenied;
    case kMessagingAppUnsupport: return MessagingShareResult::Unsupported;
    default: return MessagingShareResult::GeneralError; // -1 and any unknown code
    }
}

void MessagingShare::tell(MessagingShareResult result)
{
    if (m_delegate)
        m_delegate->shareDidFinished(result);
}

void MessagingShare::shareToWeiXin(const QString& appId, const QString& thumbUrl, const QString& title,
                                   const QString& description, const QString& videoUrl, int shareType)
{
    // The order of the checks decides which result is told: offline and without a video address,
    // the delegate hears NoNetwork. A share refused by these checks leaves the stored texts and a
    // running download untouched.
    if (ConfigurationCenter::sharedCenter().currentReachabilityStatus() == platform::NotReachable) {
        tell(MessagingShareResult::NoNetwork);
        return;
    }
    const auto app = messagingApp();
    // Registration is tried only when the interface is supported, and is repeated for each share.
    // A refusal of either kind is told as NotInstalled.
    if (!app->isApiSupported() || !app->registerApp(appId)) {
        tell(MessagingShareResult::NotInstalled);
        return;
    }
    if (videoUrl.isEmpty()) {
        tell(MessagingShareResult::NoVideoAddress);
        return;
    }
    // Loaded before the ways part, because both the share without a thumbnail address and the
    // fallback in thumbnailArrived use it.
    if (m_defaultThumbData.isEmpty())
        m_defaultThumbData = messagingShareBundledThumb();
    m_videoTitle = title;
    m_videoDescription = description;
    m_videoUrl = videoUrl;
    m_shareType = shareType;
    if (thumbUrl.isEmpty()) {
        sendMessage(m_defaultThumbData);
        return;
    }
    m_isVideoImgDownlaodingFinish = false;
    // A download left from an earlier share is dropped silently, so that its picture cannot end up
    // with the new texts.
    stopDownload();
    auto request = NimbHTTPRequest::requestWithURL(QUrl(thumbUrl));
    const platform::GuardRef alive = guard().ref();
    // Weak, because a request owned by its own blocks would never be freed.
    const std::weak_ptr<NimbHTTPRequest> weak = request;
    request->setCompletionBlock([this, alive, weak] {
        const auto finished = weak.lock();
        // The share object must be alive before its member may be read, and the request must still
        // be the current one.
        if (!alive.alive() || !finished || finished != m_requestForImageDownload)
            return;
        const QByteArray data = finished->responseData();
        thumbnailArrived(&data);
    });
    request->setFailedBlock([this, alive, weak] {
        const auto failed = weak.lock();
        if (!alive.alive() || !failed || failed != m_requestForImageDownload)
            return;
        // Null stands for a failed download, as opposed to an answer without content; both lead to
        // the default picture.
        thumbnailArrived(nullptr);
    });
    m_requestForImageDownload = request;
    request->startAsynchronous();
}

void MessagingShare::thumbnailArrived(const QByteArray* data)
{
    m_isVideoImgDownlaodingFinish = true;
    // Released before the message is sent, so a cancel from here on finds no download and counts
    // as idle.
    m_requestForImageDownload.reset();
    // The limit itself is already too large: data of exactly kMessagingThumbLimit bytes is
    // replaced by the default picture.
    if (data && !data->isEmpty() && data->size() < kMessagingThumbLimit) {
        sendMessage(*data);
        return;
    }
    if (data)
        qCDebug(lcMessagingShare) << "thumbnail of" << data->size() << "bytes replaced by the default one";
    sendMessage(m_defaultThumbData);
}

void MessagingShare::sendMessage(const QByteArray& thumbData)
{
    MessagingVideoMessage message;
    message.title = m_videoTitle.left(kMessagingTitleLimit);
    message.description = m_videoDescription.left(kMessagingDescriptionLimit);
    message.thumbData = thumbData;
    message.videoUrl = m_videoUrl;
    message.textOnly = false;
    // 0 is the chat; any other value, negative ones included, goes to Moments.
    message.scene = m_shareType == 0 ? MessagingScene::Chat : MessagingScene::Moments;
    // Acceptance only means that the request was handed over. The final result is told later,
    // through messagingAppDidAnswer.
    if (!messagingApp()->sendRequest(message))
        qCWarning(lcMessagingShare) << "the messaging app did not take the share";
}

void MessagingShare::stopDownload()
{
    if (!m_requestForImageDownload)
        return;
    // Moved out of the member first: a block run during the cancel no longer matches the current
    // request, while the local reference keeps the request alive until the call is over.
    const auto request = std::move(m_requestForImageDownload);
    request->clearDelegatesAndCancel();
}

void MessagingShare::cancelShare()
{
    // Nothing is being downloaded, so no state changes; a message already handed over is not
    // recalled.
    if (m_isVideoImgDownlaodingFinish || !m_requestForImageDownload) {
        tell(MessagingShareResult::CancelledIdle);
        return;
    }
    stopDownload();
    m_isVideoImgDownlaodingFinish = true;
    // Told last, when the download is gone and the flag is set, so the delegate may start a new
    // share from its callback.
    tell(MessagingShareResult::CancelledWhileDownloading);
}

void MessagingShare::downloadWeiXin()
{
    const QString address = messagingApp()->installUrl();
    if (address.isEmpty())
        return;
    platform::ui::Application::shared().openURL(address);
}

void MessagingShare::handleOpenURL(const QUrl& url)
{
    messagingApp()->handleOpenURL(url, this);
}

// Called back from within the app interface's handleOpenURL. For example, -2 is told as
// UserCancelled and an unlisted code such as -9 as GeneralError.
void MessagingShare::messagingAppDidAnswer(int errorCode)
{
    tell(resultOfAnswer(errorCode));
}
