#pragma once
// The per-screen kinds of the poster tile: channel lists, home topic
// sections, search results, favourites, subscriptions, detail-page
// recommendations (custom) and uploads. Each changes the tile's template
// operations; the favourites and subscriptions kinds add an edit mode with
// a check box. Main thread only.
#include "Class/View/VideoViews/VideoPosterView.h"

namespace platform::ui {
class GestureRecognizer;
}

// The corner mark of the album shown by the tile: the paid mark when the album
// is paid and the tile's delegate is a page of `pageKind` whose channel is not
// the VIP channel, else the stream-type mark for stream type 8, else none.
QString posterCornerMark(const VideoPosterView& tile, PosterHostPageKind pageKind);

class VideoPosterViewForChannel : public VideoPosterView {
    Q_OBJECT
public:
    using VideoPosterView::VideoPosterView;

    void updateVideoPosterView(const VideoAlbumPtr& album) override;
    void setVideoSubTitle(const QString& subTitle);
    void setVideoScore(float score);
    static QString getVideoFirstScore(float score);
    static QString getVideoLastScore(float score);

    unsigned getTitleLinesNumber() const override;
    bool needsShowVideoTipsLabel() const override;
    QString getVideoTipsText() const override;
    bool needsShowPosterCornerView() const override;
    QString getPosterCornerImageName() const override;
    virtual unsigned getSubTitleLinesNumber() const;
    virtual bool needsShowVideoSubTitle() const;
    virtual bool needsShowVideoScore() const;
    virtual QString getVideoSubTitle() const;

    QVLabel* videoSubTitleLabel() const { return m_videoSubTitleLabel; }
    QVLabel* firstScoreLabel() const { return m_firstScoreLabel; }
    QVLabel* lastScoreLabel() const { return m_lastScoreLabel; }

protected:
    void addVideoSubTitleLabel(const platform::ui::Rect& frame);
    void hideScore();
    int cid() const;
    QString displayTitle() const;

    QVLabel* m_videoSubTitleLabel = nullptr;
    QVLabel* m_firstScoreLabel = nullptr;
    QVLabel* m_lastScoreLabel = nullptr;
};

class VideoPosterViewForHome : public VideoPosterViewForChannel {
    Q_OBJECT
public:
    using VideoPosterViewForChannel::VideoPosterViewForChannel;

    platform::ui::Rect getVideoImageViewFrame() const override;
    platform::ui::Rect getHighlightImageViewFrame() const override;
    unsigned getTitleLinesNumber() const override;
    QString getBgImageName() const override;
    bool needsShowVideoTipsLabel() const override;
    QString getVideoTipsText() const override;
    bool needsShowPosterCornerView() const override;
    QString getPosterCornerImageName() const override;
    unsigned getSubTitleLinesNumber() const override { return 1; }
    bool needsShowVideoSubTitle() const override;
    bool needsShowVideoScore() const override { return false; }
    QString getVideoSubTitle() const override;

    QString columnID() const { return m_columnID; }
    void setColumnID(const QString& columnID) { m_columnID = columnID; }

private:
    QString m_columnID;
};

class VideoPosterViewForSearch : public VideoPosterView {
    Q_OBJECT
public:
    using VideoPosterView::VideoPosterView;
    unsigned getTitleLinesNumber() const override { return 2; }
    bool needsShowVideoTipsLabel() const override { return false; }
    bool needsShowPosterCornerView() const override;
    QString getPosterCornerImageName() const override;
};

// The check box and long press of the favourites and subscriptions kinds.
class PosterEditMode {
public:
    bool isEditing() const { return m_isEditing; }
    void setIsEditing(bool editing) { m_isEditing = editing; }
    platform::ui::ImageView* selectedImageView() const { return m_selectedImageView; }

protected:
    void addSelectedView(VideoPosterView& tile);
    void addRecognizer(VideoPosterView& tile, std::function<void()> onLongPress);
    // Shows the check box for the edit state; `selected` is empty when the
    // page does not answer, which keeps the last picture.
    void showEditState(std::optional<bool> selected);

    bool m_isEditing = false;
    platform::ui::ImageView* m_selectedImageView = nullptr;
};

class VideoPosterViewForFavourite : public VideoPosterViewForChannel, public PosterEditMode {
    Q_OBJECT
public:
    using VideoPosterViewForChannel::VideoPosterViewForChannel;

    void initWithFrame(const platform::ui::Rect& frame, bool isVerticalMode) override;
    void updateVideoPosterView(const VideoAlbumPtr& album) override;
    void updateEditState(const VideoAlbumPtr& album);
    void handleLongPress(platform::ui::GestureRecognizer* recognizer);

    unsigned getTitleLinesNumber() const override { return 1; }
    bool needsShowVideoTipsLabel() const override { return false; }
    QString getVideoImageUrl(const VideoAlbumPtr& album) const override;
    bool needsShowVideoSubTitle() const override { return false; }
    bool needsShowVideoScore() const override { return true; }

    void setDeleteDelegate(platform::GuardedPtr<PosterViewForFavouriteDelegate> delegate) { m_deleteDelegate = delegate; }
    PosterViewForFavouriteDelegate* deleteDelegate() const { return m_deleteDelegate.get(); }

private:
    platform::GuardedPtr<PosterViewForFavouriteDelegate> m_deleteDelegate;
};

class VideoPosterViewForSubScribe : public VideoPosterView, public PosterEditMode {
    Q_OBJECT
public:
    using VideoPosterView::VideoPosterView;

    void initWithFrame(const platform::ui::Rect& frame, bool isVerticalMode) override;
    void updateVideoPosterView(const VideoAlbumPtr& album) override;
    void updateEditState(const VideoAlbumPtr& album);
    void handleLongPress(platform::ui::GestureRecognizer* recognizer);
    void addNewSubscribeAlbumImageView();
    // Fades the new-update corner out (0.1 s) and then removes it.
    void removeSubscribeAlbumNewImageView();
    bool isPosterViewForSubscribeAlbumLatestUpdate() const { return m_subscribesUpdateAlbumImageView != nullptr; }
    platform::ui::ImageView* subscribesUpdateAlbumImageView() const { return m_subscribesUpdateAlbumImageView; }

    unsigned getTitleLinesNumber() const override { return 2; }
    QString getVideoTipsText() const override;

    void setSubscribeAlbumDelegate(platform::GuardedPtr<PosterViewForSubscribeAlbumDelegate> delegate)
    {
        m_subscribeAlbumDelegate = delegate;
    }
    PosterViewForSubscribeAlbumDelegate* subscribeAlbumDelegate() const { return m_subscribeAlbumDelegate.get(); }

private:
    void dropNewImageView();
    platform::ui::ImageView* m_subscribesUpdateAlbumImageView = nullptr;
    platform::GuardedPtr<PosterViewForSubscribeAlbumDelegate> m_subscribeAlbumDelegate;
};

class PosterViewForUpload : public VideoPosterView {
    Q_OBJECT
public:
    using VideoPosterView::VideoPosterView;
    // Serve the uploads page's own subclass.
    virtual double getTitleLabelSpace() const { return 24; }
    virtual bool needsShowScoreAndSafariImage() const { return false; }
};

// The detail page's recommendation tile: the picture fills the tile.
class VideoPosterViewCustom : public VideoPosterView {
    Q_OBJECT
public:
    using VideoPosterView::VideoPosterView;

    void initWithFrame(const platform::ui::Rect& frame, bool isVerticalMode) override;
    // Builds a vertical tile.
    void initWithFrame(const platform::ui::Rect& frame) { initWithFrame(frame, true); }
    platform::ui::Rect originRect() const { return m_originRect; }

    platform::ui::Rect getVideoImageViewFrame() const override;
    platform::ui::Rect getHighlightImageViewFrame() const override;
    unsigned getTitleLinesNumber() const override { return 2; }
    QString getBgImageName() const override;
    QString getVideoImageUrl(const VideoAlbumPtr& album) const override;

protected:
    void addVideoTitleLabel(const platform::ui::Rect& frame) override;

private:
    platform::ui::Rect m_originRect;
};

// Counts texts of series: "共%d集全" / "%d集全" when all episodes are out
// (`allFormat`), "更新至%d集" while more are to come, `none` before any.
QString posterEpisodeText(const VideoAlbumInfo& info, const char* allFormat, const QString& none);
// The first ten characters of a date text.
QString posterDateText(const QString& text);
