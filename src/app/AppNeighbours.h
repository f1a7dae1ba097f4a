#pragma once
// What the application delegate asks of parts of the client that are built
// elsewhere: the crash reporter, push messages, downloads, the
// user centre, the wireless share, the loading page, uploads, the personal
// centre with its login and bind overlays, the home page and the shared
// player; the action-URL entry is ActionURLService of the action layer.
// Each is a slot of the services root (platform/foundation/Services.h): a
// small interface whose operations do nothing by default (or answer
// "none"), so that tests run the delegate without those parts; the client's
// start-up installs the real ones. Main thread only.
#include "modules/ActionCenter/ActionCenter/ActionURLService.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "platform/foundation/Services.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace platform::ui {
class View;
class ViewController;
}

// The crash reporter. Started with its key (a setting) and a delay; it is
// told nothing that identifies the user.
class CrashReporter {
public:
    virtual ~CrashReporter() = default;
    virtual void start(const QString& apiKey, double delay) { Q_UNUSED(apiKey); Q_UNUSED(delay); }
};

// The push-message manager (installed: AppRemoteNotifications over
// RemoteNotificationManager).
class RemoteNotificationService {
public:
    virtual ~RemoteNotificationService() = default;
    // Asks the platform for alert, badge and sound notifications (the
    // platform asks the user's permission itself).
    virtual void registerForRemoteNotification() {}
    // Sends the token (and the account's passport, or none) to the push server.
    virtual void registerDeviceToken(const QString& token, const QString& passport)
    {
        Q_UNUSED(token); Q_UNUSED(passport);
    }
    virtual void didReceiveRemoteNotification(const QVariantMap& payload) { Q_UNUSED(payload); }
    // Opens a valid push message that launched the client.
    virtual void didFinishLaunchingWithOptions(const QVariantMap& options) { Q_UNUSED(options); }
};

// The download engine and the downloads page.
class DownloadService {
public:
    virtual ~DownloadService() = default;
    virtual void registerNotifications() {}
    virtual void setOrganizedForm(int form) { Q_UNUSED(form); }
    // Makes sure the downloads page singleton exists.
    virtual void touchDownloadPage() {}
    // Opens the receiving screen of a wireless share from that peer over the
    // downloads page, in the view given.
    virtual void showWirelessShareReceiver(const QString& peerID, platform::ui::View* host)
    {
        Q_UNUSED(peerID); Q_UNUSED(host);
    }
};

// The user centre.
class UserCenterService {
public:
    virtual ~UserCenterService() = default;
    // Whether there is a current user, and whether it is logged in and valid.
    virtual bool hasCurrentUser() const { return false; }
    virtual bool currentUserIsValid() const { return false; }
    // The current user's passport and login type (1 password, 31 "sina", 32 "qq").
    virtual QString currentUserPassport() const { return QString(); }
    virtual int currentUserLoginType() const { return 0; }
    // The current user's request token (empty without one).
    virtual QString currentUserRequestToken() const { return QString(); }
    // Asks which subscribed albums have new videos; one of the callbacks
    // follows on the main thread. Answers the request's id (0: none sent).
    virtual int updateSubscribeStatus(std::function<void(const ResponseItemPtr&)> succeed,
                                      std::function<void(const ResponseItemPtr&)> failed)
    {
        Q_UNUSED(succeed); Q_UNUSED(failed); return 0;
    }
    virtual void cancelRequest(int requestId) { Q_UNUSED(requestId); }
    // Requests the outside login providers; the answer is posted as
    // "kNotificationGotThirdPartyList" with the response item.
    virtual void requestThirdPartyList() {}
};

// The wireless share.
class WirelessShareService {
public:
    virtual ~WirelessShareService() = default;
    virtual QString displayNameFromPeerID(const QString& peerID) const { return peerID; }
    virtual void respondToInvitation(const QString& peerID, bool accepts) { Q_UNUSED(peerID); Q_UNUSED(accepts); }
    virtual void endService() {}
    virtual void disconnect() {}
};

// The start-up loading page with its picture advert and loading video.
class LoadingPageService {
public:
    virtual ~LoadingPageService() = default;
    virtual void downloadNewLoadingResource() {}
    virtual void playLoadingVideo() {}
    virtual void pauseLoadingVideo() {}
    virtual void cancelLoading() {}
    // The loading page is on screen.
    virtual bool isLoadingPageShown() const { return false; }
};

// Uploads (AppUploads.h). A slot without default: with none installed the
// delegate stops nothing.
class UploadService {
public:
    virtual ~UploadService() = default;
    // Cancels the account's running upload request, ends the upload engine
    // and marks every stored upload stopped.
    virtual void stopUploads(const QString& passport) = 0;
};

// The login overlay's controller.
class LoginPanel {
public:
    virtual ~LoginPanel() = default;
    virtual platform::ui::View* view() = 0;
    virtual platform::ui::View* closeButton() = 0;
    virtual platform::ui::View* maskView() = 0;
    virtual void setDescription(const QString& text) = 0;
    virtual void viewDidAppear() = 0;
    virtual void cancelLogin() = 0;
    virtual void switchToRegistration() = 0;
};

// The bind overlay of an outside login provider.
class BindPanel {
public:
    virtual ~BindPanel() = default;
    virtual platform::ui::View* view() = 0;
    virtual platform::ui::View* maskView() = 0;
    // Loads the provider's binding page; the answer comes as "kNotificationBindThirdParty".
    virtual void loadBindPage(const QVariant& provider) = 0;
};

// The personal-centre pages.
class PersonalCenterService {
public:
    virtual ~PersonalCenterService() = default;
    // A new login overlay (AppLoginOverlay.cpp: the personal centre's own).
    virtual std::unique_ptr<LoginPanel> makeLoginPanel();
    // A new bind overlay; null where the pages are not there.
    virtual std::unique_ptr<BindPanel> makeBindPanel() { return nullptr; }
    virtual platform::ui::ViewController* personalCenterViewController() { return nullptr; }
    // Releases the play-position store (memory pressure, termination).
    virtual void releasePlayRecordStore() {}
    // Closes the singing-contest page when one is open.
    virtual void closeRurodAvuvuPage() {}
};

// The home page and the shared player.
class HomeAndPlayerService {
public:
    virtual ~HomeAndPlayerService() = default;
    // Re-enables the home page's focus carousel.
    virtual void enableFocusContent() {}
    virtual bool isPlayerShown() const { return false; }
    virtual void destroyPlayer() {}
    virtual bool isPlayerController(platform::ui::ViewController* controller) const
    {
        Q_UNUSED(controller); return false;
    }
};

// The messaging app's share wrapper.
class MessagingShareService {
public:
    virtual ~MessagingShareService() = default;
    // Whether the source application is the messaging app (never for none).
    virtual bool isOpendByWeiXin(const QString& sourceApplication) const
    {
        Q_UNUSED(sourceApplication); return false;
    }
};
