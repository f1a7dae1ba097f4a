#pragma once
// The poster tile: one album's picture (landscape or portrait) over a drop
// shadow, a frame overlay, the title below, a tips strip across the bottom
// of the picture, an optional corner mark and a highlight while touched. A
// tap that ends on the picture goes to the delegate with the tile's enter
// source.
//
// Every choice that differs between screens is a virtual operation that the
// per-screen kinds (VideoPosterViewKinds.h) override. Tiles are views: main
// thread only. The picture comes from the shared web-image cache, which
// calls back on the main thread; a tile cancels its fetches when it goes.
#include "Class/View/VideoViews/PosterHosts.h"
#include "Class/View/QVLabel/QVLabel.h"
#include "modules/ImageDownloader/QVWebImageCache.h"
#include "platform/ui/ImageView.h"

// A left-aligned line-drawn label on a clear background, added to `parent`:
// the texts of the tiles and rank rows.
QVLabel* makePosterLabel(platform::ui::View* parent, const platform::ui::Rect& frame, const QFont& font,
                         const QColor& colour);

class VideoPosterView : public platform::ui::View, public QVWebImageRequester, public VideoAlbumTile {
    Q_OBJECT
public:
    VideoPosterView(const platform::ui::Rect& frame, bool isVerticalMode);
    ~VideoPosterView() override;

    // Builds the tile's views; the factory calls it once right after making
    // the tile (the kinds' operations are virtual, so not from the constructor).
    virtual void initWithFrame(const platform::ui::Rect& frame, bool isVerticalMode);

    virtual void updateVideoPosterView(const VideoAlbumPtr& album);
    void updateVideoImage(const VideoAlbumPtr& album);
    void setVideoTitle(const QString& title);
    void setVideoTips(const QString& tips);
    void setPosterCornerImage(const QString& imageName);
    void showHighLightView(bool show);

    // The size the platform's string measuring gives within 9999 x 9999 with
    // tail truncation; (0, 0) for a null text.
    static platform::ui::Size getProperStringSize(const QString& text, const QFont& font);

    // --- template operations ---
    virtual platform::ui::Rect getVideoImageViewFrame() const;
    virtual platform::ui::Rect getHighlightImageViewFrame() const;
    virtual unsigned getTitleLinesNumber() const { return 1; }
    virtual QString getDefaultImageName() const;
    virtual QString getBgImageName() const;
    virtual QString getHighlightImageName() const;
    virtual QString getBoundsImageName() const;
    virtual bool needsShowVideoTipsLabel() const { return true; }
    virtual QString getVideoTipsText() const;
    virtual bool needsShowPosterCornerView() const { return false; }
    virtual QString getPosterCornerImageName() const { return {}; }
    virtual QString getVideoImageUrl(const VideoAlbumPtr& album) const;

    // --- parts ---
    platform::ui::ImageView* videoImageView() const { return m_videoImageView; }
    platform::ui::ImageView* bgImageView() const { return m_bgImageView; }
    platform::ui::ImageView* boundsImageView() const { return m_boundsImageView; }
    QVLabel* videoTitleLabel() const { return m_videoTitleLabel; }
    QVLabel* videoTipsLabel() const { return m_videoTipsLabel; }
    platform::ui::ImageView* posterCornerImageView() const { return m_posterCornerImageView; }
    platform::ui::ImageView* highLightView() const { return m_highLightView; }
    QString imageUrl() const { return m_imageUrl; }
    VideoAlbumPtr videoAlbum() const override { return m_videoAlbum; }
    bool bVerticalMode() const { return m_bVerticalMode; }
    VideoPosterViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(VideoPosterViewDelegate* delegate) { m_delegate = delegate; }
    QString enterSource() const { return m_enterSource; }
    void setEnterSource(const QString& source) { m_enterSource = source; }
    // The album's information, or null.
    VideoAlbumInfoPtr albumInfo() const;

    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesCancelled(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;

    // The shared cache's answers.
    void webImageDidLoad(const QImage& image, const QString& url) override;

protected:
    // Building steps, each given its frame.
    void addBgImageView(const platform::ui::Rect& frame);
    void addVideoImageView(const platform::ui::Rect& frame);
    void addVideoBoundsImageView(const platform::ui::Rect& frame);
    virtual void addVideoTitleLabel(const platform::ui::Rect& frame);
    void addVideoTipsLabel(const platform::ui::Rect& frame);
    void addPosterCornerImageView(const platform::ui::Rect& frame);

    platform::ui::ImageView* m_videoImageView = nullptr;
    platform::ui::ImageView* m_bgImageView = nullptr;
    platform::ui::ImageView* m_boundsImageView = nullptr;
    QVLabel* m_videoTitleLabel = nullptr;
    QVLabel* m_videoTipsLabel = nullptr;
    platform::ui::ImageView* m_posterCornerImageView = nullptr;
    platform::ui::ImageView* m_highLightView = nullptr;
    // The address last requested; it shares the album's text, so that the
    // next request can tell the same text object from an equal one.
    QString m_imageUrl;
    VideoAlbumPtr m_videoAlbum;
    bool m_bVerticalMode = false;
    platform::GuardedPtr<VideoPosterViewDelegate> m_delegate;
    QString m_enterSource;
};

// Whether two texts are the same text object (shared data), not merely equal.
bool isSameTextObject(const QString& a, const QString& b);
