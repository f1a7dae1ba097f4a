#pragma once
// The related-videos board: the column of up to 17 albums related to the
// single video that plays, asked for once per board and kept, shown as
// poster cells; a tapped album goes to the delegate (the navigation bar),
// which plays it. Also the small detail card with a title and a star score
// that the board's source offers to screens (none places it yet).
//
// Main thread only.
#include "modules/VideoPlayer/QMPlayerVideoManager.h"
#include "platform/foundation/Guard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <optional>

class QMRecommendedListViewController;
class StarView;
namespace platform::ui {
class Label;
}

class QMRecommendedListViewControllerDelegate : public virtual platform::Guarded {
public:
    virtual ~QMRecommendedListViewControllerDelegate() = default;
    virtual bool answersPlayCategoryVideo() const { return true; }
    virtual void recommendedListViewControllerDelegate(QMRecommendedListViewController*, const VideoAlbumPtr&) {}
    virtual std::optional<double> recommendedListViewControllerDelegateHeightForHeaderView(
        QMRecommendedListViewController*)
    {
        return std::nullopt;
    }
    virtual std::optional<double> recommendedListViewControllerDelegateHeightForFooterView(
        QMRecommendedListViewController*)
    {
        return std::nullopt;
    }
    virtual bool answersRequestFailed() const { return true; }
    virtual void recommendedListViewControllerDelegateRequestRecommendedVideosDataFailed(
        QMRecommendedListViewController*)
    {
    }
};

inline constexpr int kRecommendedVideosRequestSize = 17;

class QMRecommendedListViewController : public platform::ui::ViewController,
                                        public platform::ui::TableViewDataSource,
                                        public platform::ui::TableViewDelegate,
                                        public virtual platform::Guarded {
    Q_OBJECT
public:
    explicit QMRecommendedListViewController(QMPlayerVideoManagerPtr manager);
    ~QMRecommendedListViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation) const override { return false; }

    void layoutVideoListView();
    void requestRecommenedVideoData();
    const std::optional<VideoAlbumList>& recommendedVideosData() const { return m_recommendedVideosData; }
    void setRecommendedVideosData(const std::optional<VideoAlbumList>& data) { m_recommendedVideosData = data; }

    QMRecommendedListViewControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(QMRecommendedListViewControllerDelegate* delegate) { m_delegate = delegate; }
    platform::ui::TableView* tableView() const { return m_tableView; }
    const QMPlayerVideoManagerPtr& playerManager() const { return m_playerManager; }

    int numberOfRowsInSection(platform::ui::TableView*, int) override;
    platform::ui::TableViewCell* cellForRowAtIndexPath(platform::ui::TableView*,
                                                       const platform::ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(platform::ui::TableView*, int) override;
    double heightForFooterInSection(platform::ui::TableView*, int) override;
    platform::ui::View* viewForHeaderInSection(platform::ui::TableView*, int) override;
    platform::ui::View* viewForFooterInSection(platform::ui::TableView*, int) override;
    void didSelectRowAtIndexPath(platform::ui::TableView*, const platform::ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ui::ScrollView* scrollView) override;

private:
    QMPlayerVideoManagerPtr m_playerManager;
    std::optional<VideoAlbumList> m_recommendedVideosData;
    platform::ui::TableView* m_tableView = nullptr;
    platform::ui::View* m_mask = nullptr;
    platform::GuardedPtr<QMRecommendedListViewControllerDelegate> m_delegate;
};

// Title and star score of a recommended album, 146 by 140.
inline constexpr const char* _QMRecommendedDetailViewDataKeyTitle = "_QMRecommendedDetailViewDataKeyTitle";
inline constexpr const char* _QMRecommendedDetailViewDataKeyScore = "_QMRecommendedDetailViewDataKeyScore";

class QMRecommendedDetailView : public platform::ui::View {
    Q_OBJECT
public:
    explicit QMRecommendedDetailView(const std::optional<QVariantMap>& detailData);
    // A missing dictionary leaves the card unchanged.
    void resetWithDetailData(const std::optional<QVariantMap>& detailData);
    void showToPosition(platform::ui::Point point, bool animated);
    void dismiss();
    bool isShowing() const { return m_showing; }
    const std::optional<QVariantMap>& detailData() const { return m_detailData; }
    platform::ui::Label* titleLabel() const { return m_titleLabel; }
    StarView* starView() const { return m_starView; }

    static platform::ui::Label* recommendedLabelWithText(const QString& text);
    // The text's size in the font within the size's width, its height capped
    // at the size's height; the size itself without text or font.
    static platform::ui::Size labelString(const QString& text, platform::ui::Size constrainedToSize,
                                          const std::optional<QFont>& font);

protected:
    void didMoveToSuperview() override;

private:
    void layoutTitleLabel(const QString& title);
    void layoutScoreView(float score);
    std::optional<QVariantMap> m_detailData;
    platform::ui::Label* m_titleLabel = nullptr;
    StarView* m_starView = nullptr;
    bool m_showing = false;
};
