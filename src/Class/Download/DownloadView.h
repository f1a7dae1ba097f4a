#pragma once
// The tiles of the download page and of an open album folder, and the row
// that holds five of them. A tile shows one task, or all tasks of an album
// as a folder tile: poster, title, size, state and speed texts, a progress
// bar and, in edit mode, a delete button. The tile reads the page's edit and
// folder state and calls the page's edit and delete operations
// (DownloadViewController). Main thread only.
#include "modules/DownloadCenter/DownloadCenter/DownloadTask.h"
#include "modules/ImageDownloader/QVWebImageCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

#include <QPointer>

#include <memory>

class DownloadView;
class DownloadCell;
namespace platform::ui {
class GestureRecognizer;
}

// The bar over a tile's poster foot: a background and a fill as wide as the progress.
class DownloadProgressView : public platform::ui::View {
    Q_OBJECT
public:
    explicit DownloadProgressView(const platform::ui::Rect& frame = platform::ui::Rect());
    double progress() const { return m_progress; }
    void setProgress(double progress);
    void reloadBgViewFrame();
    void layoutSubviews() override;
    platform::ui::ImageView* fillImageView() const { return m_fillImageView.data(); }

private:
    void placeFill();

    double m_progress = 0;
    QPointer<platform::ui::ImageView> m_bgImageView;
    QPointer<platform::ui::ImageView> m_fillImageView;
};

class DownloadViewDelegate {
public:
    virtual ~DownloadViewDelegate() = default;
    virtual void didClickDownloadView(DownloadView* view) = 0;
};

class DownloadView : public platform::ui::View, public QVWebImageRequester {
    Q_OBJECT
public:
    DownloadView(const platform::ui::Rect& frame, DownloadViewDelegate* delegate);
    ~DownloadView() override;

    const DownloadTaskList& downloadTasks() const { return m_downloadTasks; }
    // Stores the tasks and decides whether the tile stands for a folder.
    void setDownloadTasks(const DownloadTaskList& tasks);
    bool isFolder() const { return m_isFolder; }
    bool isInFolder() const { return m_isInFolder; }
    bool isHorModel() const { return m_isHorModel; }
    bool isGotImage() const { return m_isGotImage; }
    QString currentImageUrl() const { return m_currentImageUrl; }
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index) { m_currentIndex = index; }

    void refreshView();
    void refreshState();
    QList<qint64> getAllDownloadVideoIDs() const;
    static QString getDownloadSpeedTextByBytes(quint64 bytesPerSecond);
    static QString getErrorReasonWithDownloadErrorCode(int code);

    platform::ui::ImageView* mainImageView() const { return m_mainImageView.data(); }
    platform::ui::ImageView* boundsView() const { return m_boundsView.data(); }
    platform::ui::Label* nameLabel() const { return m_nameLabel.data(); }
    platform::ui::Label* sizeLabel() const { return m_sizeLabel.data(); }
    platform::ui::Label* stateLabel() const { return m_stateLabel.data(); }
    platform::ui::Label* speedLabel() const { return m_speedLabel.data(); }
    platform::ui::Label* folderNumberLabel() const { return m_folderNumberLabel.data(); }
    platform::ui::ImageView* folderNumberBgView() const { return m_folderNumberBgView.data(); }
    DownloadProgressView* progressView() const { return m_progressView.data(); }
    platform::ui::View* maskView() const { return m_maskView.data(); }
    platform::ui::Button* deleteAlbumBt() const { return m_deleteAlbumBt.data(); }
    platform::ui::ImageView* activityIndicator() const { return m_activityIndicator.data(); }

    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesMoved(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesCancelled(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;

    // The shared picture cache's answers for the poster.
    void webImageDidLoad(const QImage& image, const QString& url) override;
    void webImageDidFail(const QString& url) override;

protected:
    bool m_isInFolder = false;
    bool m_isHorModel = false;

private:
    void refreshBasicInfo();
    void applyLayout();
    void layoutTitle();
    void refreshDownloadStatus();
    void refreshProcessInfo();
    void refreshEditState();
    void refreshIsOpenFolderState();
    void startLoadImage(const QString& url);
    void cancelImageRequest();
    void showSpinner();
    void removeSpinner();
    void removeSpinnerUnlessPosterLoads();
    void fadeHighlight(bool in);
    void longPressed(platform::ui::GestureRecognizer* recognizer);
    void didClickDeleteAlbumBt();

    DownloadTaskList m_downloadTasks;
    bool m_isFolder = false;
    bool m_isGotImage = false;
    bool m_tracksTouch = false;
    int m_currentIndex = 0;
    QString m_currentImageUrl;
    // The poster asked of the picture cache, and whether its answer is to come.
    QString m_askedImageUrl;
    bool m_imageOnItsWay = false;
    DownloadViewDelegate* m_delegate = nullptr;
    QPointer<platform::ui::ImageView> m_mainImageView;
    QPointer<platform::ui::ImageView> m_boundsView;
    QPointer<platform::ui::ImageView> m_postLineView;
    QPointer<platform::ui::ImageView> m_highlightImageView;
    QPointer<platform::ui::View> m_maskView;
    QPointer<platform::ui::Label> m_nameLabel;
    QPointer<platform::ui::Label> m_sizeLabel;
    QPointer<platform::ui::Label> m_stateLabel;
    QPointer<platform::ui::Label> m_speedLabel;
    QPointer<DownloadProgressView> m_progressView;
    QPointer<platform::ui::ImageView> m_folderNumberBgView;
    QPointer<platform::ui::Label> m_folderNumberLabel;
    QPointer<platform::ui::Button> m_deleteAlbumBt;
    QPointer<platform::ui::ImageView> m_activityIndicator;
};

// A tile inside an open folder: a single task that assumes a landscape
// poster until its picture is known.
class DownloadViewInFolder : public DownloadView {
    Q_OBJECT
public:
    DownloadViewInFolder(const platform::ui::Rect& frame, DownloadViewDelegate* delegate);
};

class DownloadCellDelegate {
public:
    virtual ~DownloadCellDelegate() = default;
    virtual void openFolder(DownloadCell* cell) = 0;
    virtual void downloadAction(const DownloadTaskPtr& task) = 0;
    virtual void didClickAddMoreDownloadTasksBt(DownloadCell* cell) = 0;
};

// A table row of five tiles: groups on the page, single tasks in a folder.
class DownloadCell : public platform::ui::TableViewCell, public DownloadViewDelegate {
    Q_OBJECT
public:
    DownloadCell(const QString& reuseIdentifier, bool isInFolder);
    ~DownloadCell() override;

    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index) { m_currentIndex = index; }
    void setDelegate(DownloadCellDelegate* delegate) { m_delegate = delegate; }
    // Up to five groups on the page, up to five tasks in a folder.
    const QList<DownloadTaskList>& categoriedTaskList() const { return m_categoriedTaskList; }
    void setCategoriedTaskList(const QList<DownloadTaskList>& groups) { m_categoriedTaskList = groups; }
    const DownloadTaskList& taskListInFolder() const { return m_taskListInFolder; }
    int openedFolderIndex() const { return m_openedFolderIndex; }
    bool isInFolder() const { return m_isInFolder; }
    const std::vector<DownloadView*>& downloadViewList() const { return m_downloadViewList; }
    platform::ui::Button* addMoreDownloadBt() const { return m_addMoreDownloadBt.data(); }

    void reloadCellView();
    void addMoreDownloadBtn();
    void removeMoreDownloadBtn();
    void didClickDownloadView(DownloadView* view) override;

private:
    void didClickAddMoreBt();

    int m_currentIndex = 0;
    DownloadCellDelegate* m_delegate = nullptr;
    QList<DownloadTaskList> m_categoriedTaskList;
    DownloadTaskList m_taskListInFolder;
    std::vector<DownloadView*> m_downloadViewList;
    int m_openedFolderIndex = 0;
    bool m_isInFolder = false;
    QPointer<platform::ui::Button> m_addMoreDownloadBt;
};
