#pragma once
// The comment list under the information block: users' comments (table
// type 0) or critics' reviews (type 1), 20 at a time, with a pull-up footer
// that loads the next page and tells how far the list has come. The
// section header is the bar that opens the composer; a comment the user has
// just posted appears as the new first row when the service accepts it.
// Main thread only.
#include "Class/MidPage/Comments/Comment.h"
#include "Class/MidPage/Comments/CommentTableView.h"
#include "Class/MidPage/MidPageCommonViewController.h"
#include "Class/View/CustomView/StarView.h"
#include "platform/ui/ImageView.h"

#include <QDateTime>
#include <QPointer>

#include <functional>

#include <memory>
#include <vector>

class BasicInfoCommentPanel;
class PostCommentInfoView;
namespace platform::ui {
class Label;
}

inline constexpr const char* kContentSubViewContentSizeChanged = "kContentSubViewContentSizeChanged";
inline constexpr const char* kSubViewContentSizeNewHeight = "SubViewContentSizeNewHeight";

// The pull-up footer: a status text; a drag that ends more than 65 points
// past the end of the list asks its owner for the next page unless a load
// is running.
class CommentLoadMoreFooter : public platform::ui::View {
    Q_OBJECT
public:
    static constexpr double kTriggerDistance = 65;
    explicit CommentLoadMoreFooter(const platform::ui::Rect& frame);
    void setOnTrigger(std::function<void()> trigger) { m_trigger = std::move(trigger); }
    void setIsLoading(std::function<bool()> loading) { m_isLoading = std::move(loading); }
    void setStatusText(const QString& text);
    QString statusText() const;
    // Back to the pull prompt.
    void refreshScrollViewDataSourceDidFinishedLoading();
    void refreshScrollViewDidEndDragging(platform::ui::ScrollView* scrollView);
    void setLastUpdate(const QDateTime& time) { m_lastUpdate = time; }
    QDateTime lastUpdate() const { return m_lastUpdate; }

private:
    platform::ui::Label* m_statusLabel = nullptr;
    std::function<void()> m_trigger;
    std::function<bool()> m_isLoading;
    QDateTime m_lastUpdate;
};

class VideoCommentViewController : public MidPageCommonViewController,
                                   public platform::ui::TableViewDelegate,
                                   private CommentDelegate {
    Q_OBJECT
public:
    static constexpr const char* kPullPrompt = "上拉加载更多评论";
    static constexpr const char* kNoComments = "还没有评论哦~";
    static constexpr const char* kLastPage = "已翻至尾页";
    static constexpr const char* kNobodyCommented = "还没有人评论哦~";
    // A failed load says so: it does not know whether anybody commented.
    static constexpr const char* kLoadFailed = "评论加载失败";
    static constexpr const char* kAnonymousName = "Quma视频iPad用户";

    VideoCommentViewController(int tableType, const platform::ui::Rect& frame);
    ~VideoCommentViewController() override;

    void loadView() override;
    void viewDidLoad() override;

    // The panel that hosts the list (not owned).
    void setMidPCVC(BasicInfoCommentPanel* panel);
    void reloadDataWithVideoAlbum(const VideoAlbumPtr& album);
    void reloadDataWithType(int type);
    void loadDataWithAid(int aid, int cid, int vid, int page, int type);
    // Posts through the list's own Comment (the anonymous account when
    // nobody is logged in).
    void postCommentWithCommentText(const QString& text, const QString& siteIds);
    void postNotifiForSizeChange();
    // The footer asks for the next page.
    void loadNextPage();
    // After a failed load, the page that failed is asked for again (the
    // first one when there are no rows); nothing otherwise.
    void loadAgainIfFailed();
    bool loadFailed() const { return m_loadFailed; }

    CommentTableView* commentTableView() const { return m_commentTableView.data(); }
    CommentLoadMoreFooter* refreshFooterView() const { return m_refreshFooterView.data(); }
    platform::ui::ImageView* iconImageView() const { return m_iconImageView.data(); }
    platform::ui::View* postCommentView() const { return m_postCommentView.data(); }
    Comment& comment() { return *m_comment; }
    QString postText() const { return m_postText; }
    void setPostText(const QString& text) { m_postText = text; }
    void setPostCommentInfoView(PostCommentInfoView* composer);
    int nCurrPage() const { return m_nCurrPage; }
    int totalCount() const { return m_totalCount; }
    bool isLoading() const { return m_loading; }
    bool isShowComment() const { return m_isShowComment; }
    void setIsShowComment(bool on) { m_isShowComment = on; }
    StarView* starView() const { return m_starView.data(); }
    void setStarView(StarView* view);

    // Table delegate.
    double heightForRowAtIndexPath(platform::ui::TableView* table, const platform::ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(platform::ui::TableView* table, int section) override;
    platform::ui::View* viewForHeaderInSection(platform::ui::TableView* table, int section) override;
    void didSelectRowAtIndexPath(platform::ui::TableView* table, const platform::ui::IndexPath& indexPath) override;
    void scrollViewDidEndDragging(platform::ui::ScrollView* scrollView, bool willDecelerate) override;

private:
    void getCommentRequestFinish(const QVariantMap& answer) override;
    void getCommentRequestFailed() override;
    void getCriticsRequestFinish(const QVariantMap& answer) override;
    void getCriticsRequestFailed() override;
    void postCommentRequestFinish() override;
    void postCommentRequestFailed(const QString& statusText) override;
    void setupPostCommentView();
    void onLoginNotification(const QVariantMap& userInfo);
    QList<CommentItemPtr>& rows();

    platform::ui::Rect m_initialFrame;
    int m_tableType = CommentTableTypeComments;
    std::unique_ptr<Comment> m_comment;
    QPointer<CommentTableView> m_commentTableView;
    QPointer<CommentLoadMoreFooter> m_refreshFooterView;
    QPointer<platform::ui::ImageView> m_iconImageView;
    QPointer<platform::ui::View> m_postCommentView;
    QPointer<BasicInfoCommentPanel> m_midPCVC;
    QPointer<PostCommentInfoView> m_postCommentInfoView;
    QPointer<StarView> m_starView;
    int m_aid = 0;
    int m_cid = 0;
    int m_vid = 0;
    int m_nCurrPage = 0;
    int m_totalCount = 1;
    bool m_loading = false;
    // The last comment load failed (cleared by one that succeeds).
    bool m_loadFailed = false;
    bool m_isShowComment = false;
    QString m_postText;
    std::vector<platform::ObserverToken> m_observers;
};
