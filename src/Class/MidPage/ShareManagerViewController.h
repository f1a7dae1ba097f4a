#pragma once
// The share panel: a card over a dim layer that shares the current video
// either as a short text posted through the service's account system to an
// outside provider the account is bound to or logs in with, or as a link
// sent to the messaging app (a chat or the moments). The card flips between
// the chooser, the text editor and the provider's login or binding page.
// The detail tool bar, the player screen and the uploads page open it.
// Main thread only.
#include "Class/VideoPlayer/QMPlayerTabletNeighbours.h"
#include "Class/View/ProviderViews/ProviderWebPage.h"
#include "modules/ImageDownloader/QVImageLoader.h"
#include "modules/MessagingShare/MessagingShare/MessagingShare.h"
#include "modules/UserCenter/UserCenter/ProviderItem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {
class Button;
class ImageView;
class Label;
}
class ShareChooseView;
class ShareCommentView;
class ShareInfoView;
class ShareManagerViewController;

// At most this many characters of text (trimmed at both ends).
inline constexpr int kShareCommentLimit = 49;

// What the panel asks of the application: the providers, the passport, the
// cannot-connect alert and the provider's login or binding page. The
// default knows no provider and makes no page.
class SharePanelShell {
public:
    virtual ~SharePanelShell() = default;
    virtual QList<ProviderItemPtr> providerList() const { return {}; }
    // Asks the service for the list again; "kNotificationDidUpdateBindList" follows.
    virtual void reloadProviderList() {}
    virtual void CannotConnectToQumaVideoAlert() {}
    // The face showing a provider's page inside the card; `back` is its back
    // button's action. None by default.
    virtual platform::ui::View* makeProviderWebFace(const platform::ui::Rect& frame, std::function<void()> back)
    {
        Q_UNUSED(frame); Q_UNUSED(back);
        return nullptr;
    }
    // Loads the page into the face; the answer comes as the callback notification.
    virtual void loadProviderPage(platform::ui::View* face, const QString& url, const ProviderItemPtr& provider,
                                  const QString& callbackNotification)
    {
        Q_UNUSED(face); Q_UNUSED(url); Q_UNUSED(provider); Q_UNUSED(callbackNotification);
    }
    // The provider of the page the face shows.
    virtual ProviderItemPtr providerOfWebFace(platform::ui::View* face) const
    {
        Q_UNUSED(face);
        return nullptr;
    }
};

// The user text of a messaging-app result, none for success and unknown codes.
QString messagingShareFailureText(MessagingShareResult result);

// The chooser: messaging-app buttons and up to two provider buttons.
class ShareChooseView : public platform::ui::View, public MessagingShareDelegate {
    Q_OBJECT
public:
    explicit ShareChooseView(ShareInfoView* card);
    ~ShareChooseView() override;

    platform::ui::Button* closeBtn() const { return m_closeBtn; }
    platform::ui::Button* providerButton(int index) const { return index == 0 ? m_providerLeftBtn : m_providerRightBtn; }
    platform::ui::Button* weixinButton(int tag) const { return tag == 0 ? m_chatBtn : m_momentsBtn; }
    MessagingShare* weixinShare() const { return m_weixinShare.get(); }
    QList<ProviderItemPtr> bindProviderList() const { return m_bindProviderList; }

    void loadBindView();
    void reloadBindView();
    void shareWeiXin(platform::ui::Button* sender);
    void shareDidFinished(MessagingShareResult result) override;
    // A provider button now opens the editor directly.
    void markProviderBound(const ProviderItemPtr& provider);

private:
    void providerTapped(platform::ui::Button* sender);

    QPointer<ShareInfoView> m_card;
    QPointer<platform::ui::Button> m_closeBtn;
    QPointer<platform::ui::Button> m_chatBtn;
    QPointer<platform::ui::Button> m_momentsBtn;
    QPointer<platform::ui::Button> m_providerLeftBtn;
    QPointer<platform::ui::Button> m_providerRightBtn;
    QPointer<platform::ui::Label> m_providerLeftLabel;
    QPointer<platform::ui::Label> m_providerRightLabel;
    QList<ProviderItemPtr> m_bindProviderList;
    std::vector<bool> m_opensEditor;
    std::unique_ptr<MessagingShare> m_weixinShare;
    platform::ObserverToken m_bindListObserver;
};

// The text editor for one provider.
class ShareCommentView : public platform::ui::View, public platform::ui::TextViewDelegate {
    Q_OBJECT
public:
    explicit ShareCommentView(ShareInfoView* card);

    void setupUIWithProviderItem(const ProviderItemPtr& provider);
    void resetCommentView();
    ProviderItemPtr providerItem() const { return m_providerItem; }
    platform::ui::Button* backBtn() const { return m_backBtn; }
    platform::ui::Button* postBtn() const { return m_postBtn; }
    platform::ui::TextView* textView() const { return m_textView; }
    platform::ui::Label* numeberLabel() const { return m_numeberLabel; }
    platform::ui::Label* titleLabel() const { return m_titleLabel; }
    platform::ui::Label* nameLabel() const { return m_nameLabel; }
    platform::ui::ImageView* imageView() const { return m_imageView; }
    // Sets the text as if typed (the counter and the post button follow).
    void setCommentText(const QString& text);

    void textViewDidChange(platform::ui::TextView* view) override;
    bool shouldChangeTextInRange(platform::ui::TextView* view, int location, int length,
                                 const QString& replacement) override;
    void textViewDidBeginEditing(platform::ui::TextView* view) override;
    void textViewDidEndEditing(platform::ui::TextView* view) override;

private:
    QPointer<ShareInfoView> m_card;
    QPointer<platform::ui::Button> m_backBtn;
    QPointer<platform::ui::Button> m_postBtn;
    QPointer<platform::ui::Label> m_titleLabel;
    QPointer<platform::ui::Label> m_nameLabel;
    QPointer<platform::ui::Label> m_numeberLabel;
    QPointer<platform::ui::ImageView> m_imageView;
    QPointer<platform::ui::TextView> m_textView;
    ProviderItemPtr m_providerItem;
};

// The card: the three faces over the panel picture.
class ShareInfoView : public platform::ui::View, public QVImageLoaderDelegate {
    Q_OBJECT
public:
    explicit ShareInfoView(ShareManagerViewController* panel);
    ~ShareInfoView() override;

    ShareManagerViewController* shareVC() const { return m_shareVC; }
    ShareChooseView* chooseView() const { return m_chooseView; }
    ShareCommentView* commentView() const { return m_commentView; }
    platform::ui::View* webFace() const { return m_webFace; }
    VideoAlbumPtr videoAlbum() const { return m_videoAlbum; }
    void setVideoAlbum(const VideoAlbumPtr& album) { m_videoAlbum = album; }
    bool isFromPlayer() const { return m_isFromPlayer; }
    void setIsFromPlayer(bool fromPlayer) { m_isFromPlayer = fromPlayer; }

    void showCommentView(int providerIndex);
    void showCommentViewForProvider(const ProviderItemPtr& provider);
    void showOtherWebView(int providerIndex);
    void showChooseView();
    // The video picture and the provider icons, through the card's loader.
    void loadPicture(const QString& url, platform::ui::View* target);
    void imageLoaderDidLoadImage(QVImageLoader& loader, const QImage& image, const QString& url) override;
    QString videoPictureUrl() const;

private:
    void flipTo(platform::ui::View* face);
    void providerPageAnswered(const QVariantMap& userInfo, bool binding);

    QPointer<ShareManagerViewController> m_shareVC;
    QPointer<ShareChooseView> m_chooseView;
    QPointer<ShareCommentView> m_commentView;
    QPointer<platform::ui::View> m_webFace;
    VideoAlbumPtr m_videoAlbum;
    bool m_isFromPlayer = false;
    std::unique_ptr<QVImageLoader> m_imageLoader;
    QList<std::pair<QString, QPointer<platform::ui::View>>> m_pictureTargets;
    std::vector<platform::ObserverToken> m_observers;
};

class ShareManagerViewController : public platform::ui::ViewController, public QMPlayerShareBoard {
    Q_OBJECT
public:
    explicit ShareManagerViewController(QMPlayerShareBoardDelegate* delegate = nullptr);
    ~ShareManagerViewController() override;

    void loadView() override;
    void viewDidLoad() override;

    // QMPlayerShareBoard
    platform::ui::View* view() override { return ViewController::view(); }
    void setVideoAlbum(const VideoAlbumPtr& album) override { m_videoAlbum = album; }
    void setIsFromPlayer(bool fromPlayer) override;
    void showShareInfoView() override;
    bool sharing() const override { return m_sharing; }

    VideoAlbumPtr videoAlbum() const { return m_videoAlbum; }
    bool isFromPlayer() const;
    QMPlayerShareBoardDelegate* delegate() const { return m_delegate; }
    void setDelegate(QMPlayerShareBoardDelegate* delegate) { m_delegate = delegate; }
    ShareInfoView* shareInfoView() const { return m_shareInfoView; }
    platform::ui::View* postCommentBackgroundView() const { return m_postCommentBackgroundView; }
    platform::ui::View* waitingView() const { return m_waitingView; }

    void showPostCommentInfoView();
    void closeShareInfoView();
    void waitingViewShow(bool show);
    // The editor's post button.
    void postComment();
    void postCommentRequestFinish();
    void postCommentRequestFailed();

private:
    void openCard();
    void answered(bool succeeded);

    QMPlayerShareBoardDelegate* m_delegate = nullptr;
    VideoAlbumPtr m_videoAlbum;
    QPointer<ShareInfoView> m_shareInfoView;
    QPointer<platform::ui::View> m_postCommentBackgroundView;
    QPointer<platform::ui::View> m_waitingView;
    bool m_sharing = false;
};
