#pragma once
// Sends a link to a video to the messaging app, to a chat or to the user's
// moments, and tells its delegate the outcome as one of its own result
// codes. The thumbnail is downloaded first when an address is given (a
// picture of 30000 bytes at most, else the default thumbnail); the title and
// the description are cut to 512 and 1024 characters. The answer of the
// messaging app comes back through the application's open-URL entry, posted
// as "kWeiXinHandleOpenUrlNotification" to every living wrapper.
// Main thread only.
#include "modules/MessagingShare/MessagingShare/MessagingApp.h"
#include "modules/MessagingShare/MessagingShare/MessagingShareNotifications.h"
#include <memory>
#include "platform/foundation/Guard.h"
#include "platform/foundation/NotificationCenter.h"

#include <QVariant>

class NimbHTTPRequest;

// The messaging app's bundle identifier.
inline constexpr const char* kMessagingAppBundleIdentifier = "com.tencent.xin";
// The default thumbnail.
inline constexpr const char* kMessagingShareDefaultThumb = "Img-DefaultWeChatImg.png";

inline constexpr int kMessagingTitleLimit = 512;
inline constexpr int kMessagingDescriptionLimit = 1024;
// A downloaded thumbnail is used only below this size (bytes).
inline constexpr int kMessagingThumbLimit = 30001;

// Outcomes told to the delegate.
enum class MessagingShareResult {
    Sent = 0,
    NoVideoAddress = 1,
    UserCancelled = 2,
    NotInstalled = 3, // missing, share interface not offered, or the id refused
    Unsupported = 4,
    NoNetwork = 5,
    GeneralError = 6, // also answers outside the known ones
    SendFailed = 7,
    AuthDenied = 8,
    CancelledWhileDownloading = 9,
    CancelledIdle = 10,
};

class MessagingShareDelegate {
public:
    virtual ~MessagingShareDelegate() = default;
    virtual void shareDidFinished(MessagingShareResult result) = 0;
};

class MessagingShare : public MessagingAppAnswerReceiver, public platform::Guarded {
public:
    explicit MessagingShare(MessagingShareDelegate* delegate);
    ~MessagingShare() override;
    MessagingShare(const MessagingShare&) = delete;
    MessagingShare& operator=(const MessagingShare&) = delete;

    // Shares the video: share type 0 to a chat, any other value to the moments.
    void shareToWeiXin(const QString& appId, const QString& thumbUrl, const QString& title,
                       const QString& description, const QString& videoUrl, int shareType);
    void cancelShare();
    // Opens the messaging app's installation address, when it has one.
    void downloadWeiXin();
    // Whether the application that opened the client is the messaging app.
    static bool isOpendByWeiXin(const QVariant& sourceApplication);
    // The messaging app's answer code as a result.
    static MessagingShareResult resultOfAnswer(int errorCode);

    // The file data of the thumbnail used when none is downloaded.
    void setDefaultThumbData(const QByteArray& data) { m_defaultThumbData = data; }
    QByteArray defaultThumbData() const { return m_defaultThumbData; }
    bool isVideoImgDownlaodingFinish() const { return m_isVideoImgDownlaodingFinish; }
    MessagingShareDelegate* delegate() const { return m_delegate; }
    void setDelegate(MessagingShareDelegate* delegate) { m_delegate = delegate; }

    void messagingAppDidAnswer(int errorCode) override;

private:
    void handleOpenURL(const QUrl& url);
    void thumbnailArrived(const QByteArray* data);
    void sendMessage(const QByteArray& thumbData);
    void stopDownload();
    void tell(MessagingShareResult result);

    MessagingShareDelegate* m_delegate = nullptr;
    QByteArray m_defaultThumbData;
    QString m_videoTitle;
    QString m_videoDescription;
    QString m_videoUrl;
    int m_shareType = 0;
    std::shared_ptr<NimbHTTPRequest> m_requestForImageDownload;
    bool m_isVideoImgDownlaodingFinish = true;
    platform::ObserverToken m_openUrlObserver;
};
