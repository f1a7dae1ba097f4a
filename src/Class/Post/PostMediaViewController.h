#pragma once
// The uploads page of the personal centre: the signed-in user's videos in
// two tabs, "全部视频" (the service's list, 20 a page, more on a pull past
// the end) and "正在上传" (the local upload records), as rows of four tiles;
// a top bar to upload, refresh, edit and delete; the upload and change form
// over a dimming layer, the video picker and the hand-over to the upload
// engine. A logged-out user sees the log-in-first guide, which turns into
// the page after login. A list the service did not answer shows the lists'
// network tip in its place (never the empty list's "您还没有上传视频"); its
// retry asks for the first page again, and so does the service answering
// again. A stored account whose login has not been answered yet shows the
// same tip, and the list is asked once the login answers. Main thread only.
//
// Deleting: the local file and upload record of a video go only once the
// service confirmed its deletion; a refused or failed delete keeps them and
// says so. The selected videos are deleted one after another (the engine
// holds one delete request at a time).
#include "Class/Controller/viewController/CustomAlertViewController.h"
#include "Class/PersonalCenter/NoLoginViewController.h"
#include "Class/PersonalCenter/PersonalCenterShell.h"
#include "Class/Post/PostMediaInfoView.h"
#include "Class/View/CustomNetWorkErrTipView.h"
#include "Class/View/CustomView/MidPageDownloadQualitySelectionView.h"
#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/PostMediaOperation.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace platform::ui {
class Button;
class ImageView;
class Label;
class PopoverController;
}

class PostMediaView;
class PostMediaViewController;

inline constexpr const char* kIsDontShowAlert72hour = "IsDontShowAlert72hour";

// The list's load-more footer: a line under the last row; a drag that ends
// more than 65 points past the end of the list asks the delegate for more.
class PostMediaLoadMoreFooter : public platform::ui::View {
    Q_OBJECT
public:
    static constexpr double kTriggerDistance = 65;
    explicit PostMediaLoadMoreFooter(const platform::ui::Rect& frame);
    void setDelegate(PostMediaViewController* page) { m_page = page; }
    PostMediaViewController* delegate() const { return m_page.data(); }
    void refreshScrollViewDidScroll(platform::ui::ScrollView* scrollView);
    void refreshScrollViewDidEndDragging(platform::ui::ScrollView* scrollView);
    void refreshScrollViewDataSourceDidFinishedLoading();
    platform::ui::Label* label() const { return m_label; }

private:
    static double overscroll(platform::ui::ScrollView* scrollView);
    QPointer<PostMediaViewController> m_page;
    platform::ui::Label* m_label = nullptr;
};

// The log-in-first guide of the uploads page (guide type 3). After a login
// it hides, hands the page the engine of the new passport, loads the page
// and opens the upload form.
class NoLoginPostMediaViewController : public NoLoginViewController {
    Q_OBJECT
public:
    NoLoginPostMediaViewController();
    ~NoLoginPostMediaViewController() override;
    void setPostVC(PostMediaViewController* page) { m_postVC = page; }
    PostMediaViewController* postVC() const { return m_postVC.data(); }
    void loginSuccess();

private:
    QPointer<PostMediaViewController> m_postVC;
    platform::ObserverToken m_loginObserver;
};

class PostMediaViewController : public platform::ui::ViewController,
                                public PersonalCenterHostedPage,
                                public PostMediaInfoViewDelegate,
                                public platform::ui::TableViewDataSource,
                                public platform::ui::TableViewDelegate,
                                public DownloadQualitySelectionDelegate,
                                public PostMediaOperationDelegate,
                                public CustomAlertViewControllerDelegate,
                                public CustomNetWorkErrTipViewDelegate,
                                public platform::ui::ImagePickerControllerDelegate {
    Q_OBJECT
public:
    static constexpr platform::ui::Rect kHiddenFormFrame{225, 1024, 600, 490};
    static constexpr int kTopBarTag = 9000;
    static constexpr int kPageSize = 20;

    // initWithPassport:AndViewFrame: (none: the current user's passport).
    PostMediaViewController(const QString& passport, const platform::ui::Rect& frame);
    ~PostMediaViewController() override;

    // The notice alert ("Notice", the message, "OK" and the second button).
    static CustomAlertViewController* showAlertMessage(const QString& message, const QString& otherButtonTitle,
                                                       CustomAlertViewControllerDelegate* delegate,
                                                       QObject* guard = nullptr);
    // The page's notices go through here; the last one is kept for its owner.
    void notice(const QString& message, const QString& otherButtonTitle = QString(), bool answered = false);
    QString lastNoticeMessage() const { return m_lastNoticeMessage; }
    QPointer<CustomAlertViewController> lastNotice() const { return m_lastNotice; }

    // ---------------------------------------------------------------- hosting
    void myViewWillAppear() override;
    void myViewWillDisappear() override;
    void cancelEdit() override {}

    // ---------------------------------------------------------------- the page
    void loadDataWithPassport(const QString& passport);
    void setupUIWithPassport(const QString& passport);
    void startEdit();
    void editePostMediaView();
    void deleteMeida();
    void reloadPostMediaData();
    void loadPostMediaDataForPage(int page);
    void loadMoreTriggered();
    void reloadUpdateList();
    void reachabilityChanged();
    void logOut();
    void onEnterForeGround();
    void addWaitingView(const QString& text);
    void removeWaitingView();
    void shareAlbumWithVideoAlbum(const VideoAlbumPtr& album);
    void loadPostMediaView(PostMediaView* tile, const PostMediaItemPtr& item);
    void didSelectQualityWithIndex(int index) override;

    // ---------------------------------------------------------------- posting
    void showPostInfoView();
    void showChangeInfoView();
    void hiddenPostInfoView(QObject* sender) override;
    void showPostProtacolView() override;
    void changeCloseBtn(bool hidden);
    void recordVideo(QObject* sender) override;
    void photoLibrary(QObject* sender) override;
    bool videoSourceTypeAvailable() const;
    static QImage cutVideoImageWithURL(const QString& path);
    void didClickForPostVideo() override;
    void postMedia() override;
    void changeMedia() override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(platform::ui::ImagePickerController* picker,
                                                            const QVariantMap& info) override;
    void imagePickerControllerDidCancel(platform::ui::ImagePickerController* picker) override;
    // The file name's date text: local wall-clock time followed by "+0000".
    static QString pickedDateText();
    void customAlertViewControllerClickedButtonAtIndex(CustomAlertViewController* alert, int index) override;

    // ---------------------------------------------------------------- engine answers
    void getRequestFinishWithPostMediaList(const QList<PostMediaItemPtr>& list) override;
    void getMediaListRequestFailed(int code) override;
    // The network tip's retry: the list from its first page.
    void reTryButtonClicked() override;
    void deleteMediaRequestFinish(const PostMediaItemPtr& item) override;
    void deleteMediaRequestFailed(const PostMediaItemPtr& item) override;
    void getCategoryListRequestFinish(const QVariantList& categories) override;
    void changeMediaFinish(const QString& answer) override;
    void postMediaFormRequestFinishNotification(const platform::Notification& note);
    void postMediaFormFailedNotification(const platform::Notification& note);
    void postMediaFinishNotification();
    void postMediaFailedNotification();

    // ---------------------------------------------------------------- the table
    int numberOfRowsInSection(platform::ui::TableView* table, int section) override;
    platform::ui::TableViewCell* cellForRowAtIndexPath(platform::ui::TableView* table,
                                                       const platform::ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ui::ScrollView* scrollView) override;
    void scrollViewDidEndDragging(platform::ui::ScrollView* scrollView, bool decelerate) override;

    // ---------------------------------------------------------------- state
    PostMediaOperation::Ptr operation() const { return m_operation; }
    void setOperation(const PostMediaOperation::Ptr& operation);
    PostMediaInfoView* postInfoView() const { return m_postInfoView.data(); }
    PostMediaInfoBackgroundView* postInfoBackgroundView() const { return m_postInfoBackgroundView.data(); }
    PostMediaLoadMoreFooter* refreshHeaderView() const { return m_refreshHeaderView.data(); }
    NoLoginPostMediaViewController* noLoginVC() const { return m_noLoginVC.get(); }
    platform::ui::Button* postVideoBtn() const { return m_postVideoBtn.data(); }
    platform::ui::Button* reloadBtn() const { return m_reloadBtn.data(); }
    platform::ui::Button* editeBtn() const { return m_editeBtn.data(); }
    platform::ui::Button* deleteBtn() const { return m_deleteBtn.data(); }
    MidPageDownloadQualitySelectionView* segmentCtr() const { return m_segmentCtr.data(); }
    platform::ui::TableView* tableView() const { return m_tableView.data(); }
    platform::ui::ImageView* waitingView() const { return m_waitingView.data(); }
    platform::ui::PopoverController* popOverCtrl() const { return m_popOverCtrl.get(); }
    platform::ui::ImagePickerController* picker() const { return m_picker.data(); }
    const QList<PostMediaItemPtr>& videoArray() const { return m_videoArray; }
    const QList<PostMediaItemPtr>& updateArray() const { return m_updateArray; }
    QList<PostMediaItemPtr>& deleteVideoArray() { return m_deleteVideoArray; }
    int type() const { return m_type; }
    bool editing() const { return m_editing; }
    bool isShowPostInfoView() const { return m_isShowPostInfoView; }
    void setIsShowPostInfoView(bool on) { m_isShowPostInfoView = on; }
    int cellCount() const { return m_cellCount; }
    unsigned nCurrPage() const { return m_nCurrPage; }
    bool reloading() const { return m_reloading; }
    // The tip shown while the service's list could not be had.
    CustomNetWorkErrTipView* listFailureTip() const { return m_listFailureTip.data(); }
    // The tile showing a record, when its row is on screen.
    PostMediaView* tileForItem(const PostMediaItemPtr& item) const;

private:
    void registerObservers();
    void buildTopBar();
    void setEditTitleNormal();
    void hideDeleteButton();
    void clearSelection();
    void showPlaceholder(const QString& title, bool loginButton);
    // The failed list's tip in place of the list (tab 0), or none.
    void showListFailure(bool shown);
    void setFooterShown(bool shown);
    void readUpdateArray();
    void sendNextDelete();
    void finishDeleteAnswer(const PostMediaItemPtr& item);
    bool hasNetwork() const;
    // The open form's record when it can be sent (the notice said when offline); null otherwise.
    PostMediaItemPtr formItemToSend();
    QString appPassport() const;
    void presentForm(double dimming);

    PostMediaOperation::Ptr m_operation;
    QPointer<PostMediaInfoView> m_postInfoView;
    QPointer<PostMediaInfoBackgroundView> m_postInfoBackgroundView;
    QPointer<PostMediaLoadMoreFooter> m_refreshHeaderView;
    std::unique_ptr<NoLoginPostMediaViewController> m_noLoginVC;
    QPointer<platform::ui::Button> m_postVideoBtn, m_reloadBtn, m_editeBtn, m_deleteBtn;
    QPointer<MidPageDownloadQualitySelectionView> m_segmentCtr;
    QPointer<platform::ui::TableView> m_tableView;
    QPointer<platform::ui::ImageView> m_waitingView;
    std::unique_ptr<platform::ui::PopoverController> m_popOverCtrl;
    QPointer<platform::ui::ImagePickerController> m_picker;
    QList<PostMediaItemPtr> m_videoArray, m_updateArray, m_deleteVideoArray;
    // Selected records whose delete request is still to be sent.
    QList<PostMediaItemPtr> m_pendingDeletes;
    int m_type = 0;
    bool m_editing = false;
    bool m_isShowPostInfoView = false;
    int m_cellCount = 0;
    unsigned m_nCurrPage = 1;
    bool m_reloading = false;
    // The last request for the service's list failed: tab 0 shows the tip.
    bool m_listFailed = false;
    // The owner of the list asked again once the service answers.
    platform::Guard m_recoveryGuard;
    QPointer<CustomNetWorkErrTipView> m_listFailureTip;
    QString m_lastNoticeMessage;
    QPointer<CustomAlertViewController> m_lastNotice;
    bool m_reviewNoticeShown = false;
    std::vector<platform::ObserverToken> m_observers;
};
