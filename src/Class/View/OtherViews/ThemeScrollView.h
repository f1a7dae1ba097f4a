#pragma once
// The home page's theme strip: a title button with an arrow above a paged
// row of theme posters, three to a page, with a page indicator when there
// is more than one page. ThemeVideoView is one poster: the theme's picture
// (from its own picture loader over "themeVideoimages"), its title over the
// picture's foot, a frame, and a highlight while it is touched. The strip
// reports a tap on its title button and, through each poster, a tap on a
// poster. Main thread only.
#include "modules/DataCenter/DataCenter/SupportItems/ThemeItem.h"
#include "modules/ImageDownloader/QVImageLoader.h"
#include "platform/foundation/Guard.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <QList>

#include <memory>
#include <vector>

class CustomPageControl;
class QVLabel;
class ThemeVideoView;

namespace platform::ui {
class Button;
class ImageView;
} // namespace platform::ui

// Receives a tap on a poster (the home page).
class ThemeVideoViewDelegate : public virtual platform::Guarded {
public:
    virtual void themeVideoViewTouched(ThemeVideoView* view) = 0;
};

// Receives a tap on the strip's title button (the home page).
class ThemeScrollViewDelegate : public virtual platform::Guarded {
public:
    virtual void themeListBtnClicked() = 0;
};

class ThemeVideoView : public platform::ui::View {
    Q_OBJECT
public:
    static constexpr const char* kImageFolder = "themeVideoimages";

    explicit ThemeVideoView(const platform::ui::Rect& frame);
    ~ThemeVideoView() override;

    // Shows the theme: its picture is asked for again only when its address
    // is not the very text shown so far. Null clears the title and shows the
    // default picture; the theme kept so far stays.
    void setThemeInfo(const ThemeItemPtr& theme);
    ThemeItemPtr themeItem() const { return m_themeItem; }
    ThemeVideoViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(ThemeVideoViewDelegate* delegate) { m_delegate = delegate; }

    void imageLoaderDidLoadImage(const QImage& image, const QString& url);

    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesMoved(const platform::ui::TouchSet&, const platform::ui::Event*) override {}
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesCancelled(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;

    platform::ui::ImageView* videoImageView() const { return m_videoImageView; }
    QVLabel* videoTitleLabel() const { return m_videoTitleLabel; }
    platform::ui::ImageView* bgImageView() const { return m_bgImageView; }
    platform::ui::ImageView* highLightView() const { return m_highLightView; }
    QVImageLoader* imageLoader() const { return m_imageLoader.get(); }
    // How many pictures the poster has asked its loader for.
    int pictureRequestCount() const { return m_pictureRequests; }

private:
    class PictureSink;
    void showHighlight(bool on);

    ThemeItemPtr m_themeItem;
    platform::GuardedPtr<ThemeVideoViewDelegate> m_delegate;
    platform::ui::ImageView* m_videoImageView = nullptr;
    QVLabel* m_videoTitleLabel = nullptr;
    platform::ui::ImageView* m_bgImageView = nullptr;
    platform::ui::ImageView* m_highLightView = nullptr;
    std::unique_ptr<PictureSink> m_sink;
    std::unique_ptr<QVImageLoader> m_imageLoader;
    int m_pictureRequests = 0;
};

class ThemeScrollView : public platform::ui::View, public platform::ui::ScrollViewDelegate {
    Q_OBJECT
public:
    static constexpr double kPageWidth = 1002;
    static constexpr int kPostersPerPage = 3;

    ThemeScrollView(const platform::ui::Rect& frame, const QString& title);
    ~ThemeScrollView() override;

    void setDelegate(ThemeScrollViewDelegate* delegate) { m_delegate = delegate; }
    ThemeScrollViewDelegate* delegate() const { return m_delegate.get(); }
    // Becomes every poster's delegate.
    void setParentViewCtrl(ThemeVideoViewDelegate* parent) { m_parentViewCtrl = parent; }
    ThemeVideoViewDelegate* parentViewCtrl() const { return m_parentViewCtrl.get(); }

    // Shows the themes; an empty list changes nothing.
    void setThemeVideoViews(const QList<ThemeItemPtr>& themes);
    void titleButtonClicked();
    void pageControlIndexChanged(CustomPageControl* control);
    void scrollViewDidScroll(platform::ui::ScrollView* scrollView) override;

    const QList<ThemeItemPtr>& themeVideos() const { return m_themeVideos; }
    const std::vector<ThemeVideoView*>& themeViews() const { return m_themeViews; }
    int curVideoViewCount() const { return int(m_themeViews.size()); }
    int selectedIndex() const { return m_selectedIndex; }
    double preScrollOffsetX() const { return m_preScrollOffsetX; }
    platform::ui::Button* titleButton() const { return m_titleButton; }
    platform::ui::ScrollView* tmScrollView() const { return m_tmScrollView; }
    CustomPageControl* customPageControl() const { return m_customPageControl; }

private:
    ThemeVideoView* makePoster(int index);

    QList<ThemeItemPtr> m_themeVideos;
    std::vector<ThemeVideoView*> m_themeViews;
    int m_selectedIndex = 0;
    double m_preScrollOffsetX = 0;
    platform::GuardedPtr<ThemeScrollViewDelegate> m_delegate;
    platform::GuardedPtr<ThemeVideoViewDelegate> m_parentViewCtrl;
    platform::ui::ImageView* m_titleLeftImgView = nullptr;
    platform::ui::Button* m_titleButton = nullptr;
    platform::ui::View* m_contentView = nullptr;
    platform::ui::ScrollView* m_tmScrollView = nullptr;
    platform::ui::ImageView* m_bottomImageView = nullptr;
    CustomPageControl* m_customPageControl = nullptr;
};
