/*
 * Declares three classes for one job: a tile for a single video, a table row with up to four
 * tiles, and the panel that serves its own table. The panel keeps its records in one flat list,
 * and cellCount() folds that list into rows of four. The tile points back to its panel through a
 * guard, and the panel takes a tile in tileToggled().
 */
#pragma once
// The batch-upload panel: the photo-library videos not yet taken for upload
// (handed over by the automatic uploader in "loadLibaryVideoBatchUpload") as
// a grid of thumbnails with check boxes, a summary of the chosen ones
// ("已选择%d个视频 共%.1fMB") and a button that uploads them one after
// another: the first at once, each further one registered at the service
// a second after the previous registration was answered, to go up when the
// engine takes the next waiting record. Main thread only.
#include "Class/Post/PostMediaInfoView.h"
#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/PostMediaOperation.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

#include <vector>

namespace platform::ui {
class Button;
class ImageView;
class Label;
}

// Tile and panel name each other, so the panel is announced here and defined last.
class VideoBatchUploadViewController;

class VideoBatchUploadView : public platform::ui::View {
    Q_OBJECT
public:
    explicit VideoBatchUploadView(const platform::ui::Rect& frame);
    // No record: nothing changes.
    void loadVideoBatchUploadViewWithPostMediaItem(const PostMediaItemPtr& item);
    void setDefault();
    void selectedVideoBatchUploadView();
    void setVideoBatchUploadVC(VideoBatchUploadViewController* panel) { m_panel = panel; }

    PostMediaItemPtr item() const { return m_item; }
    platform::ui::ImageView* videoImageView() const { return m_videoImageView; }
    platform::ui::ImageView* selectedIcon() const { return m_selectedIcon; }
    platform::ui::Label* timeLabel() const { return m_timeLabel; }
    QString iconName() const { return m_iconName; }

    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;

private:
    void setIcon(const QString& name);
    // Plain pointers, unlike m_panel: they do not turn null when the view behind them is deleted.
    platform::ui::ImageView* m_videoImageView = nullptr;
    platform::ui::ImageView* m_selectedIcon = nullptr;
    platform::ui::Label* m_timeLabel = nullptr;
    PostMediaItemPtr m_item;
    QPointer<VideoBatchUploadViewController> m_panel;
    QString m_iconName;
};

class VideoBatchUploadTableVCell : public platform::ui::TableViewCell {
    Q_OBJECT
public:
    static constexpr const char* kReuseIdentifier = "VideoBatchUploadTableVCell";
    explicit VideoBatchUploadTableVCell(const QString& reuseIdentifier);
    // An index outside 0 to 3 gives null instead of reading past the array, so callers have to
    // test the result.
    VideoBatchUploadView* videoView(int index) const { return index >= 0 && index < 4 ? m_views[index] : nullptr; }
    void setDefault();

private:
    // The size 4 also stands in videoView() and in cellCount(); the three have to change together.
    VideoBatchUploadView* m_views[4] = {};
};

// Qt's moc expects the QObject base first, so ViewController stays ahead of the interfaces.
class VideoBatchUploadViewController : public platform::ui::ViewController,
                                       public platform::ui::TableViewDataSource,
                                       public platform::ui::TableViewDelegate,
                                       public PostMediaOperationDelegate {
    Q_OBJECT
public:
    // Same x and size as kShownFrame but 900 points lower, so a move between the two is purely
    // vertical.
    static constexpr platform::ui::Rect kHiddenFrame{200, 1000, 625, 415};
    static constexpr platform::ui::Rect kShownFrame{200, 100, 625, 415};

    VideoBatchUploadViewController();
    ~VideoBatchUploadViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;

    void checkVideoLibaryForBatchUpload();
    void showVideoBatchUploadViewWithView(platform::ui::View* host);
    void hideVideoBatchUploadView();
    void showCountLabel();
    void loadTableView();
    void didClickForPostVideoBatchUpload();
    void postVideoBatchUpload();
    void postNextVideoBatchUpload();
    // Edits the caller's list in place; being static, it reads no member list, so the caller picks
    // which one is changed.
    static void removePostMeidaItemWithAutoUrlString(const QString& url, QList<PostMediaItemPtr>& list);
    void loadLibaryVideoBatchUpload(const QVariant& object);
    void videoBatchUploadPostMediaItem(const QVariant& object);
    void postMediaFormRequestFinishNotification(const platform::Notification& note);
    // A tile was chosen or unchosen.
    void tileToggled(VideoBatchUploadView* tile);

    int numberOfRowsInSection(platform::ui::TableView* table, int section) override;
    platform::ui::TableViewCell* cellForRowAtIndexPath(platform::ui::TableView* table,
                                                       const platform::ui::IndexPath& indexPath) override;

    // A reference to the live list, not a copy: it must not be iterated while the panel's records
    // change.
    const QList<PostMediaItemPtr>& postitemList() const { return m_postitemList; }
    const QList<PostMediaItemPtr>& uploadVideoList() const { return m_uploadVideoList; }
    platform::ui::Button* postBtn() const { return m_postBtn.data(); }
    platform::ui::Button* closeBtn() const { return m_closeBtn.data(); }
    PostMediaInfoBackgroundView* bgView() const { return m_bgView.data(); }
    platform::ui::TableView* tableView() const { return m_tableView.data(); }
    platform::ui::Label* countLabel() const { return m_countLabel.data(); }
    // Rounds up, so a part-filled last row counts: 0 records give 0 rows, 4 give 1 and 5 give 2.
    int cellCount() const { return int((m_postitemList.size() + 3) / 4); }

private:
    void addNotifications();
    QString appPassport() const;

    QList<PostMediaItemPtr> m_postitemList;
    QList<PostMediaItemPtr> m_uploadVideoList;
    // Guards, not owners: each reads null before its view exists and again once that view is
    // deleted.
    QPointer<platform::ui::Button> m_postBtn, m_closeBtn;
    QPointer<PostMediaInfoBackgroundView> m_bgView;
    QPointer<platform::ui::TableView> m_tableView;
    QPointer<platform::ui::Label> m_countLabel;
    // Declared last, so the tokens are destroyed first, while the lists and guards above still
    // exist.
    std::vector<platform::ObserverToken> m_observers;
};
