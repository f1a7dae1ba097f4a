#pragma once
// The rows of the comment list: users' comments (table type 0) or critics'
// reviews (type 1). The table is its own data source; the list controller
// is its delegate. A row shows the avatar, the author, the date and the
// text; a comment without an avatar keeps the default picture (only the
// row the user has just posted carries the user's own picture). Main
// thread only.
#include "modules/DataCenter/DataCenter/SupportItems/CommentItem.h"
#include "modules/ImageDownloader/QVImageLoader.h"
#include "platform/ui/TableView.h"

#include <QList>

#include <memory>

namespace platform::ui {
class ImageView;
class Label;
}

enum CommentTableType { CommentTableTypeComments = 0, CommentTableTypeCritics = 1 };

class CommentTableViewCell : public platform::ui::TableViewCell, public QVImageLoaderDelegate {
    Q_OBJECT
public:
    static constexpr const char* kIdentifier = "CommentTableViewCell";
    static constexpr const char* kDefaultAvatar = "DetailsPageTV-VideoInfo-Icon-Head.png";

    explicit CommentTableViewCell(const QString& reuseIdentifier);
    ~CommentTableViewCell() override;

    void loadCellWithCommentItem(const CommentItemPtr& item, int width, int tableType, bool adaptive);
    // The row that invites a comment.
    void loadCellWithPostComment();
    // The text's height in the system font of size 14 within width - 55, plus 55.
    static double getCellHeightForComment(const QString& text, int width);
    // Loads the avatar; an empty address keeps the default picture.
    void loadImageViewWithUrlString(const QString& url);
    void layoutSubviews() override;

    platform::ui::Label* commentLabel() const { return m_commentLabel; }
    platform::ui::Label* userNameLabel() const { return m_userNameLabel; }
    platform::ui::Label* timeLabel() const { return m_timeLabel; }
    platform::ui::ImageView* userImageView() const { return m_userImageView; }
    platform::ui::ImageView* lineImageView() const { return m_lineImageView; }
    QString avatarUrl() const { return m_avatarUrl; }

private:
    void imageLoaderDidLoadImage(QVImageLoader& loader, const QImage& image, const QString& url) override;

    platform::ui::Label* m_commentLabel = nullptr;
    platform::ui::Label* m_userNameLabel = nullptr;
    platform::ui::Label* m_timeLabel = nullptr;
    platform::ui::ImageView* m_userImageView = nullptr;
    platform::ui::ImageView* m_bgImageView = nullptr;
    platform::ui::ImageView* m_lineImageView = nullptr;
    platform::ui::ImageView* m_maskImageView = nullptr;
    QString m_avatarUrl;
    std::unique_ptr<QVImageLoader> m_imageLoader;
};

class CommentTableView : public platform::ui::TableView, public platform::ui::TableViewDataSource {
    Q_OBJECT
public:
    static constexpr int kRowWidth = 280;

    CommentTableView(const platform::ui::Rect& frame, int tableType);
    ~CommentTableView() override;

    int tableType() const { return m_tableType; }
    void setTableType(int type) { m_tableType = type; }
    QList<CommentItemPtr>& commentArray() { return m_commentArray; }
    QList<CommentItemPtr>& criticsArray() { return m_criticsArray; }

    using platform::ui::TableView::cellForRowAtIndexPath;
    using platform::ui::TableView::numberOfRowsInSection;
    int numberOfRowsInSection(platform::ui::TableView* table, int section) override;
    platform::ui::TableViewCell* cellForRowAtIndexPath(platform::ui::TableView* table,
                                                       const platform::ui::IndexPath& indexPath) override;

private:
    int m_tableType = CommentTableTypeComments;
    QList<CommentItemPtr> m_commentArray;
    QList<CommentItemPtr> m_criticsArray;
};
