#pragma once
// What the upload pages ask of the application beyond the personal centre's
// shell: the cellular-traffic question, the cannot-connect alert, the player
// for an approved video, the share panel and the agreement page's view. A
// slot of the services root; the default asks nothing (the answer is "no"),
// shows nothing and makes a plain view for the agreement. Main thread only.
#include <QString>
#include <QVariantMap>

#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Geometry.h"

#include <functional>

namespace platform::ui {
class View;
}

// Before an upload on a cellular network, by the configured style: 2 a
// toast "您目前在3G/2G环境下上传视频" and on, 1 the application's question
// (on when the user agrees), anything else nothing. Off cellular: on at once.
void askBeforeUploadingOverCellular(std::function<void()> goOn);

class UploadPagesShell {
public:
    virtual ~UploadPagesShell() = default;
    // The application's question before heavy traffic on a cellular network;
    // the callback hears whether the user agreed.
    virtual void showHugeAction3GAlertWithCallBack(std::function<void(bool)> callback) { Q_UNUSED(callback); }
    virtual void CannotConnectToQumaVideoAlert() {}
    // The player over the tab bar for an uploaded video.
    virtual void presentVideoPlayer(const VideoAlbumPtr& album, const QVariantMap& userInfo)
    {
        Q_UNUSED(album); Q_UNUSED(userInfo);
    }
    // The share panel over `host` for the album.
    virtual void shareAlbum(const VideoAlbumPtr& album, platform::ui::View* host) { Q_UNUSED(album); Q_UNUSED(host); }
    // The view that shows the upload agreement page of that address.
    virtual platform::ui::View* makeAgreementView(const platform::ui::Rect& frame, const QString& address);
};
