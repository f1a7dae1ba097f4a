#pragma once
// One tile of the uploads page and the row of four that holds them. A tile
// shows one upload record: its picture, title and privacy and, on the
// uploading tab, its progress and short state, or on the all-videos tab its
// state at the service. A tap pauses, resumes or moves up an upload, plays
// an approved video or, in edit mode, selects the tile; the add button of an
// approved video opens a small menu to download, share or change it. Main
// thread only.
#include "Class/View/VideoViews/VideoPosterViewKinds.h"
#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/PostMediaOperation.h"
#include "modules/ImageDownloader/QVImageLoader.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

#include <memory>

namespace platform::ui {
class Button;
class ImageView;
class Label;
class PopoverController;
class ProgressView;
}

class PostMediaViewController;
class PostMediaMenuController;

class PostMediaView : public PosterViewForUpload {
    Q_OBJECT
public:
    static constexpr const char* kEnterSource = "1000050004";

    PostMediaView(const platform::ui::Rect& frame, bool isVerticalMode);
    ~PostMediaView() override;
    void initWithFrame(const platform::ui::Rect& frame, bool isVerticalMode) override;

    // The picture and the status name for a service status code; an unknown
    // code has neither (the picture stays as it is).
    static QString statusPictureName(int code);
    static QString statusName(int code);
    // "00:mm:ss" below an hour, "hh:mm:ss" from an hour on (GMT).
    static QString durationText(unsigned int seconds);
    // "%.1fM/%.1fM" of parts sent and parts in all (a part being 100 KB).
    static QString progressText(int sent, int total);
    // The one-video album of a record.
    static VideoAlbumPtr albumForItem(const PostMediaItem& item);

    void setPage(PostMediaViewController* page) { m_page = page; }
    PostMediaViewController* page() const { return m_page.data(); }
    // Fills the tile with a record for a tab (0 all videos, 1 uploading).
    void fill(const PostMediaItemPtr& item, int type, bool editing);
    PostMediaItemPtr postItem() const { return m_postItem; }

    void updatePrivacy();
    void showProgress();
    void hideProgress();
    void isHideSelectedImageView(bool hidden);
    void loadImageViewWithUrlString(const QString& url);
    void loadImageWithVid(const QString& vid);
    // Goes on with an upload (asking first on a cellular network).
    void postMediaWithItem();
    void showPopView();
    void downLoadVideo();
    void touchEnabled();
    // The menu's row was chosen (0 download, 1 share, 2 change).
    void menuRowChosen(int row);
    bool isDownloaded() const;

    // parts
    platform::ui::Label* meidaName() const { return m_meidaName; }
    platform::ui::Label* upDateInfo() const { return m_upDateInfo; }
    platform::ui::Label* videoStatusLabel() const { return m_videoStatus; }
    platform::ui::Label* videoLengthLabel() const { return m_videoLength; }
    platform::ui::ImageView* privacyImage() const { return m_privacyImage; }
    platform::ui::ImageView* selectedImageView() const { return m_selectedImageView; }
    platform::ui::ImageView* playImage() const { return m_playImage; }
    platform::ui::Button* targetBtn() const { return m_targetBtn; }
    platform::ui::ProgressView* progress() const { return m_progress; }
    platform::ui::PopoverController* popVC() const { return m_popVC.get(); }
    PostMediaMenuController* menu() const { return m_menu.data(); }
    QString pictureName() const { return m_pictureName; }

    // the upload's progress ("kNotificationPostMediaIndexRequestFinish")
    void postMediaIndexDataRequestFinishNotification(const platform::Notification& note);
    // the cover's loader
    void coverDidLoad(const QImage& image);

    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesCancelled(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    // What a tap does (after the base's handling).
    void tapped();

private:
    void setPicture(const QString& name);
    void setRowTouches(bool on);
    void setStatusLine(const QString& text);

    QPointer<PostMediaViewController> m_page;
    PostMediaItemPtr m_postItem;
    int m_type = 0;
    QString m_pictureName;
    platform::ui::Label* m_meidaName = nullptr;
    platform::ui::Label* m_upDateInfo = nullptr;
    platform::ui::Label* m_videoStatus = nullptr;
    platform::ui::Label* m_videoLength = nullptr;
    platform::ui::View* m_lengthBand = nullptr;
    platform::ui::ImageView* m_privacyImage = nullptr;
    platform::ui::ImageView* m_selectedImageView = nullptr;
    platform::ui::ImageView* m_playImage = nullptr;
    platform::ui::Button* m_targetBtn = nullptr;
    platform::ui::ProgressView* m_progress = nullptr;
    // Hears the cover's loader for the tile.
    class CoverReceiver : public QVImageLoaderDelegate {
    public:
        explicit CoverReceiver(PostMediaView* tile) : m_tile(tile) {}
        void imageLoaderDidLoadImage(QVImageLoader&, const QImage& image, const QString&) override
        {
            if (m_tile)
                m_tile->coverDidLoad(image);
        }

    private:
        QPointer<PostMediaView> m_tile;
    };
    std::unique_ptr<CoverReceiver> m_coverReceiver;
    std::unique_ptr<QVImageLoader> m_imageLoader;
    // Set as the engine's progress receiver while this tile shows the upload
    // under way (the engine only asks whether there is one).
    std::unique_ptr<PostMediaOperationDelegate> m_progressReceiver = std::make_unique<PostMediaOperationDelegate>();
    std::unique_ptr<platform::ui::PopoverController> m_popVC;
    QPointer<PostMediaMenuController> m_menu;
    platform::ObserverToken m_progressObserver;
};

// The add menu of a tile: "下 载" ("已 下 载" when the video is in the download
// list, not choosable), "分 享" and, except for music videos, "修 改".
class PostMediaMenuController : public platform::ui::ViewController,
                                public platform::ui::TableViewDataSource,
                                public platform::ui::TableViewDelegate {
    Q_OBJECT
public:
    explicit PostMediaMenuController(PostMediaView* tile);
    void loadView() override;
    platform::ui::TableView* tableView() const { return m_table.data(); }
    int numberOfRowsInSection(platform::ui::TableView* table, int section) override;
    platform::ui::TableViewCell* cellForRowAtIndexPath(platform::ui::TableView* table,
                                                       const platform::ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView* table, const platform::ui::IndexPath& indexPath) override;
    // The rows' texts as shown now.
    QStringList rowTexts() const;

private:
    QPointer<PostMediaView> m_tile;
    QPointer<platform::ui::TableView> m_table;
};

class PostMediaTableViewCell : public platform::ui::TableViewCell {
    Q_OBJECT
public:
    static constexpr const char* kReuseIdentifier = "PostMediaTableViewCell";
    explicit PostMediaTableViewCell(const QString& reuseIdentifier);
    PostMediaView* mediaView(int index) const { return index >= 0 && index < 4 ? m_mediaViews[index] : nullptr; }
    void hiddenMediaView();

private:
    PostMediaView* loadPostMediaViewWithFrame(const platform::ui::Rect& frame);
    PostMediaView* m_mediaViews[4] = {};
};
