#pragma once
// The information and comments column of the detail page: the comment
// list, whose table header is the information block (facts and
// description in a 294-wide container with its backgrounds and a split
// line) and whose section header is the bar that opens the composer. The
// panel owns the comment composer, shows it over the whole page above a
// dimming backdrop (asking for a login first when nobody is logged in),
// and posts comments and scores through its own Comment. Main thread only.
#include "Class/MidPage/Comments/Comment.h"
#include "Class/MidPage/MidPageParts.h"
#include "Class/MidPage/OtherViews/PostCommentInfoView.h"
#include "platform/ui/ImageView.h"

#include <QPointer>

#include <memory>
#include <vector>

class ASAdvertView;
class ASAdvertWebPosterView;
class VideoBasicInfoViewController;
class VideoCommentViewController;

class BasicInfoCommentPanel : public BasicInfoCommentPanelViewController, private CommentDelegate {
    Q_OBJECT
public:
    static constexpr double kWidth = 294;
    static constexpr double kHeight = 625;
    // Said when a comment did not reach the service (its text stays in the composer).
    static constexpr const char* kCommentNotPosted = "网络不给力，评论发表失败";

    BasicInfoCommentPanel();
    ~BasicInfoCommentPanel() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;
    void setVideoAlbum(const VideoAlbumPtr& album) override;
    void setupUi() override;
    void reloadData() override;
    void reloadBasicInfoData() override;
    void reloadCommentsData();
    // The comments, when their last load failed.
    void reloadFailedData() override;
    void cancelLoadingData() override;
    void adjustVideoInfoCommentPanelViewsFrame();

    void showPostCommentInfoView();
    void closePostCommentInfoView();
    // The composer's post button.
    void postCommentInfo();
    void postCommentWithCommentText(const QString& text, const QString& siteIds);
    void postScore();
    void addPostCommentView();
    void reloadPostCommentView();
    void waitingViewShow(bool show);
    // The banner advert above the comment list: requested when the view
    // loads, shown once its picture has arrived.
    void loadBannerAdvert();
    ASAdvertView* bannerView() const { return m_bannerView.get(); }
    bool isBannerOnScreen() const;
    ASAdvertWebPosterView* webPosterView() const { return m_webPoster.get(); }

    VideoBasicInfoViewController* basicInfoViewCtrl() const { return m_basicInfoViewCtrl.get(); }
    VideoCommentViewController* videoCommentVC() const { return m_videoCommentVC.get(); }
    platform::ui::View* baseInfoView() const { return m_baseInfoView.data(); }
    platform::ui::ImageView* spliteLine() const { return m_spliteLine.data(); }
    PostCommentInfoView* postCommentInfoView() const { return m_postCommentInfoView.data(); }
    platform::ui::View* postCommentContainer() const { return m_postCommentContainer.data(); }
    platform::ui::View* postCommentBackgroundView() const { return m_postCommentBackgroundView.data(); }
    Comment* comment() const { return m_comment.get(); }
    bool commentLogin() const { return m_commentLogin; }

private:
    void setupBaseInfoAndCommentView();
    void registerNotifications();
    void onVideoInfoViewSizeChange(const QVariantMap& userInfo);
    void onLoginNotification(const QVariantMap& userInfo);
    void onLoginDismissNotification();
    void postCommentRequestFinish() override;
    void postCommentRequestFailed(const QString& statusText) override;
    int bannerHeight() const;
    void setupBannerView();
    void advertImageLoadDidFinished();
    void advertImageShouldbeRemoved();
    void advertImageClicked(const QString& address);
    void advertWebPosterViewDelegateDidClosed();
    int currentVid() const;

    std::unique_ptr<VideoBasicInfoViewController> m_basicInfoViewCtrl;
    std::unique_ptr<VideoCommentViewController> m_videoCommentVC;
    QPointer<platform::ui::View> m_baseInfoView;
    QPointer<platform::ui::ImageView> m_topBgView;
    QPointer<platform::ui::ImageView> m_topBgUnderView;
    QPointer<platform::ui::ImageView> m_spliteLine;
    std::unique_ptr<Comment> m_comment;
    QPointer<platform::ui::View> m_postCommentBackgroundView;
    QPointer<PostCommentInfoView> m_postCommentInfoView;
    QPointer<platform::ui::View> m_postCommentContainer;
    std::unique_ptr<ASAdvertView> m_bannerView;
    std::unique_ptr<ASAdvertWebPosterView> m_webPoster;
    bool m_commentLogin = false;
    // A comment of this panel's composer is on its way.
    bool m_postingComment = false;
    std::vector<platform::ObserverToken> m_observers;
};
