#pragma once
// What the tablet player screen uses of the client's other parts, and the
// one place where those parts (and tests) plug in their implementations:
// - the application shell: its window, the root tab bar controller, the one
//   popover, the login overlay and the cannot-connect alert;
// - the web page container and the system browser;
// - the detail page's share board and download-selection sheet;
// - the user centre's favourite and subscription requests;
// - the control panel, the boards and the advert system (their own headers).
// Each is a slot of the services root (platform/foundation/Services.h). The
// control panel, the loading view and the boards are this folder's own and
// their defaults (makeDefault); every other neighbour answers neutrally until
// one is installed.
//
// Owned by the main thread: installed and read there only.
#include "Class/VideoPlayer/QMPlayerAdvertInterface.h"
#include "Class/VideoPlayer/QMPlayerBoardsInterface.h"
#include "Class/VideoPlayer/QMPlayerControlPanelInterface.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"

#include "platform/foundation/Services.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace platform::ui {
class View;
class ViewController;
class Window;
}

// Posted by the shell when its login overlay has been removed, whether or
// not a login happened.
inline constexpr const char* kLoginViewDidRemoveUI = "kLoginViewDidRemoveUI";

// The application shell.
class QMPlayerAppShell {
public:
    virtual ~QMPlayerAppShell() = default;
    // The application delegate's window; null falls back to the key window.
    virtual platform::ui::Window* window() const { return nullptr; }
    // The root tab bar controller; null when the shell has none.
    virtual platform::ui::ViewController* tabBarController() const { return nullptr; }
    // YES when the selected tab's stack is empty or its root is not a browsing page.
    virtual bool isMoreNavigationController() const { return false; }
    // Puts the selected page back on top of its stack, followed by its open
    // detail page when that page is meant to be on screen.
    virtual void restoreSelectedPageStack() {}
    // Dismisses (animated) and forgets the one popover.
    virtual void dismissCurrentPopover() {}
    // Opens the login overlay over the view unless a valid user is logged in;
    // posts kLoginViewDidRemoveUI when the overlay goes.
    virtual void showLoginViewWithController(platform::ui::ViewController* controller, platform::ui::View* view,
                                             const QString& description)
    {
        Q_UNUSED(controller); Q_UNUSED(view); Q_UNUSED(description);
    }
    // The alert that the service cannot be reached.
    virtual void CannotConnectToQumaVideoAlert() {}
    // The client's web page container, presented modally over the tab bar
    // controller, loading the address.
    virtual void presentWebPage(const QString& address) { Q_UNUSED(address); }
};

// The detail page's share board (`ShareManagerViewController`).
class QMPlayerShareBoard {
public:
    virtual ~QMPlayerShareBoard() = default;
    virtual platform::ui::View* view() = 0;
    virtual void setVideoAlbum(const VideoAlbumPtr& album) = 0;
    virtual void setIsFromPlayer(bool fromPlayer) = 0;
    virtual void showShareInfoView() = 0;
    // A share is being sent.
    virtual bool sharing() const = 0;
};

// What the share board tells its delegate.
class QMPlayerShareBoardDelegate {
public:
    virtual ~QMPlayerShareBoardDelegate() = default;
    virtual void userNotLogin() = 0;
    virtual void shareSuccess() = 0;
    virtual void shareFailed() = 0;
    virtual void shareManagerViewClosed() = 0;
    virtual void sendingPostCommentInfo() = 0;
};

// The detail page's download-selection sheet (`MidPageDownloadSelectionViewControlller`).
class QMPlayerDownloadSelectionSheet {
public:
    virtual ~QMPlayerDownloadSelectionSheet() = default;
    virtual platform::ui::View* view() = 0;
    virtual void setShouldShowDownloadAnimation(bool show) = 0;
    virtual void setVideoAlbum(const VideoAlbumPtr& album) = 0;
    virtual void setupUi() = 0;
    virtual void reloadData() = 0;
};

class QMPlayerDownloadSelectionSheetDelegate {
public:
    virtual ~QMPlayerDownloadSelectionSheetDelegate() = default;
    virtual void closeDownloadSelectionViewController() = 0;
    virtual void showTipView(const QString& text, bool successed) = 0;
};

// Makers of the detail page's board and sheet; the delegates are not owned.
struct QMPlayerDetailPageFactory {
    std::function<std::unique_ptr<QMPlayerShareBoard>(QMPlayerShareBoardDelegate* delegate)> shareBoard;
    std::function<std::unique_ptr<QMPlayerDownloadSelectionSheet>(QMPlayerDownloadSelectionSheetDelegate* delegate)>
        downloadSelection;
};

// The user centre's favourite and subscription requests. Every answer comes
// later on the main thread, once, to `answer` with whether the request
// succeeded, the response (return code 0 success, -2 network error, -8
// validation failed) and the user centre's error code ("KUserCenterReqestError",
// 4: the authorisation is no longer valid; 0 none). Requests are made for an
// owner and cancelled by it.
class QMPlayerUserCenterRequests {
public:
    using Answer = std::function<void(bool succeeded, const ResponseItemPtr& response, int userCenterError)>;
    virtual ~QMPlayerUserCenterRequests() = default;
    // Answers {"isfavor": BOOL, "favorid": integer}.
    virtual void checkVideoFavouriteStatus(const void* owner, const QString& vid, Answer answer)
    {
        Q_UNUSED(owner); Q_UNUSED(vid); Q_UNUSED(answer);
    }
    // Answers the new favourite id; a failure may carry {"status": -1} (already a favourite).
    virtual void addFavouriteRecord(const void* owner, const QString& vid, Answer answer)
    {
        Q_UNUSED(owner); Q_UNUSED(vid); Q_UNUSED(answer);
    }
    virtual void removeFavouriteRecord(const void* owner, const QStringList& favorIds, Answer answer)
    {
        Q_UNUSED(owner); Q_UNUSED(favorIds); Q_UNUSED(answer);
    }
    virtual void addSubscribeRecord(const void* owner, const QStringList& aids, Answer answer)
    {
        Q_UNUSED(owner); Q_UNUSED(aids); Q_UNUSED(answer);
    }
    virtual void removeSubscribeRecord(const void* owner, const QStringList& aids, Answer answer)
    {
        Q_UNUSED(owner); Q_UNUSED(aids); Q_UNUSED(answer);
    }
    // Answers a list with one {"purchased": BOOL} per album.
    virtual void checkAlbumsSubscribeStatus(const void* owner, const QStringList& aids, Answer answer)
    {
        Q_UNUSED(owner); Q_UNUSED(aids); Q_UNUSED(answer);
    }
    virtual void cancelUserCenterRequestViaOwner(const void* owner) { Q_UNUSED(owner); }
};
