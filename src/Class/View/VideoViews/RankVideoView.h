#pragma once
// The content of one rank-page row: the album's vertical poster with its
// shadows, a separator, the rank mark of the first three places, eight text
// lines of credits and a whole-row highlight that stays on after a tap until
// the rank page is shown again ("kNSNotificationResetRankBackgroundImage").
// A tap goes to the delegate with the enter source "1000020003". Main thread
// only; the poster comes from the shared web-image cache.
#include "Class/View/VideoViews/PosterHosts.h"
#include "Class/View/QVLabel/QVLabel.h"
#include "modules/ImageDownloader/QVWebImageCache.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"

inline constexpr const char* kNSNotificationResetRankBackgroundImage = "kNSNotificationResetRankBackgroundImage";

class RankVideoView : public platform::ui::View, public QVWebImageRequester, public VideoAlbumTile {
    Q_OBJECT
public:
    explicit RankVideoView(const platform::ui::Rect& frame);
    ~RankVideoView() override;

    // A null album empties the texts and the rank mark and keeps the poster.
    void updateRankVideoViewInfo(const VideoAlbumPtr& album, int indexNumber, int viewType);
    void updateVideoImage(const VideoAlbumPtr& album);
    void setRankImage(int rankIndex);
    void resetBackgroundImage();

    platform::ui::ImageView* videoImageView() const { return m_videoImageView; }
    platform::ui::ImageView* bgImageView() const { return m_bgImageView; }
    platform::ui::ImageView* boundsImageView() const { return m_boundsImageView; }
    platform::ui::ImageView* bottomImageView() const { return m_bottomImageView; }
    platform::ui::ImageView* splitImageView() const { return m_splitImageView; }
    platform::ui::ImageView* rankImageView() const { return m_rankImageView; }
    platform::ui::ImageView* wholeBgImageView() const { return m_wholeBgImageView; }
    QVLabel* videoTitleLabel() const { return m_labels[0]; }
    QVLabel* directorLabel() const { return m_labels[1]; }
    QVLabel* yearLabel() const { return m_labels[2]; }
    QVLabel* areaLabel() const { return m_labels[3]; }
    QVLabel* commentLabel() const { return m_labels[4]; }
    QVLabel* mainActorLabel() const { return m_labels[5]; }
    QVLabel* videoTypeLabel() const { return m_labels[6]; }
    QVLabel* updateLabel() const { return m_labels[7]; }
    VideoAlbumPtr videoAlbum() const override { return m_videoAlbum; }
    VideoPosterViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(VideoPosterViewDelegate* delegate) { m_delegate = delegate; }

    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesCancelled(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void webImageDidLoad(const QImage& image, const QString& url) override;

private:
    void addWholeBackgroundImageView(const platform::ui::Rect& frame);
    void addVideoImageView(const platform::ui::Rect& frame);
    void addBackgroundImageView(const platform::ui::Rect& frame);
    void addBottomImageView(const platform::ui::Rect& frame);
    void addSplitImageView(const platform::ui::Rect& frame);
    void addRankImageView(const platform::ui::Rect& frame);
    void addBoundsImageView(const platform::ui::Rect& frame);
    void addRankLabels();

    platform::ui::ImageView* m_videoImageView = nullptr;
    platform::ui::ImageView* m_bgImageView = nullptr;
    platform::ui::ImageView* m_boundsImageView = nullptr;
    platform::ui::ImageView* m_bottomImageView = nullptr;
    platform::ui::ImageView* m_splitImageView = nullptr;
    platform::ui::ImageView* m_rankImageView = nullptr;
    platform::ui::ImageView* m_wholeBgImageView = nullptr;
    QVLabel* m_labels[8] = {};
    VideoAlbumPtr m_videoAlbum;
    QString m_imageUrl;
    platform::GuardedPtr<VideoPosterViewDelegate> m_delegate;
    platform::ObserverToken m_resetToken;
};
