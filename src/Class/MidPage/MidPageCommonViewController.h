#pragma once
// The base of every child controller of the video detail page: the page's
// album, the page shell it belongs to (not owned), the hooks each child
// fills, the rule that picks the episode list a page shows, and the page's
// short tip. Main thread only.
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

class MidPageSkeletonPage;

// Which episode list a page shows.
enum MidPageVideoListType {
    MidPageVideoListTypeNumberButtons = 0,
    MidPageVideoListTypePosters = 1,
    MidPageVideoListTypeYearMonth = 2,
    MidPageVideoListTypeNone = 3,
};

class MidPageCommonViewController : public platform::ui::ViewController {
    Q_OBJECT
public:
    MidPageCommonViewController();
    ~MidPageCommonViewController() override;

    VideoAlbumPtr videoAlbum() const { return m_videoAlbum; }
    virtual void setVideoAlbum(const VideoAlbumPtr& album) { m_videoAlbum = album; }
    MidPageSkeletonPage* baseSkeletonVC() const;
    void setBaseSkeletonVC(MidPageSkeletonPage* skeleton);

    virtual void setupUi() {}
    virtual void reloadData() {}
    virtual void cancelLoadingData() {}

    // The list type of this controller's album.
    int getVideoListType() const { return videoListTypeOfAlbum(m_videoAlbum); }
    // 2 for a variety album (cid 7); 0 for a series or animation (cid 2 or
    // 16) of sub-type 0 or 1; 1 when it has several videos; 3 otherwise.
    static int videoListTypeOfAlbum(const VideoAlbumPtr& album);

    // A 1.2 s toast with the text; a success shows the download tip picture.
    // The toast goes with `page` (the page showing it) when that page goes.
    static void showTipView(const QString& text, bool successed, platform::ui::ViewController* page = nullptr);

private:
    VideoAlbumPtr m_videoAlbum;
    QPointer<QObject> m_baseSkeletonVC;
};
