#pragma once
// Two small pages of a video described by the older basic-video record.
// InfoPageViewController is the reverse side of a cover in a cover-flow
// page: the video's title with an underline as wide as the title, its score
// as stars and its description, a play button and a back button that flips
// the view back to the cover. PeriodicalViewController lists the issues of a
// serial programme for a popover, marks the current issue and reports the
// chosen one. Nothing in the client opens either yet; the hosting page
// answers the small interfaces below. Main thread only.
#include "Class/Model/VideoClasses/BasicVideo.h"
#include "platform/foundation/Guard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

#include <functional>
#include <memory>

class StarView;
namespace platform::ui {
class Button;
class ImageView;
class Label;
class TextView;
} // namespace platform::ui

inline constexpr const char* kAutoFlipBackNotification = "autoFlipBackNotification";
inline constexpr const char* kIgnoreUserInteractionNotification = "ignoreUserInteractionNotification";
inline constexpr const char* kRecoverUserInteractionNotification = "recoverUserInteractionNotification";
inline constexpr const char* kReceiveUserInteractionNotification = "receiveUserInteractionNotification";

// The cover-flow page that hosts the info page.
class InfoPageHost : public virtual platform::Guarded {
public:
    // The cover shown in front (its place takes the flip's mask); null for none.
    virtual platform::ui::View* selectedCoverView() = 0;
    // The page indicator that comes back after the flip; null for none.
    virtual platform::ui::View* pageControl() { return nullptr; }
};

// The view that holds the info page's view and takes the flip's state.
class InfoPageContainer {
public:
    virtual ~InfoPageContainer() = default;
    virtual void setState(int state) = 0;
};

class InfoPageViewController : public platform::ui::ViewController {
    Q_OBJECT
public:
    InfoPageViewController();
    ~InfoPageViewController() override;

    void setBasicVideo(const BasicVideoPtr& video) { m_basicVideo = video; }
    BasicVideoPtr basicVideo() const { return m_basicVideo; }
    void setHomePageViewController(InfoPageHost* host) { m_host = host; }
    InfoPageHost* homePageViewController() const { return m_host.get(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidUnload() override;

    void play();
    // Flips back to the cover: the container's view (which must answer
    // InfoPageContainer) turns over from the right in 0.8 s without this page.
    void back();

    platform::ui::Label* titleLabel() const { return m_titleLabel; }
    platform::ui::ImageView* grayLine() const { return m_grayLine; }
    platform::ui::ImageView* underline() const { return m_underline; }
    platform::ui::TextView* descriptionTextView() const { return m_descriptionTextView; }
    StarView* starView() const { return m_starView; }
    platform::ui::Button* playBtn() const { return m_playBtn; }
    platform::ui::Button* backBtn() const { return m_backBtn; }

private:
    BasicVideoPtr m_basicVideo;
    platform::GuardedPtr<InfoPageHost> m_host;
    platform::ObserverToken m_autoBack;
    platform::ui::Label* m_titleLabel = nullptr;
    platform::ui::ImageView* m_grayLine = nullptr;
    platform::ui::ImageView* m_underline = nullptr;
    platform::ui::TextView* m_descriptionTextView = nullptr;
    StarView* m_starView = nullptr;
    platform::ui::Button* m_playBtn = nullptr;
    platform::ui::Button* m_backBtn = nullptr;
};

// One issue of a serial programme.
struct PeriodicalItem {
    int periodicalId = 0;
    QString periodicalTitle;
    bool hasRead = false;
};
using PeriodicalItemPtr = std::shared_ptr<PeriodicalItem>;

class PeriodicalViewControllerDelegate : public virtual platform::Guarded {
public:
    virtual void didSelectPeriodicalItems(const PeriodicalItemPtr& item) = 0;
};

class PeriodicalViewController : public platform::ui::ViewController,
                                 public platform::ui::TableViewDataSource,
                                 public platform::ui::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr double kMaxPopoverHeight = 471;
    // The operation that presents the popover: it gets {"popoverFromRect":
    // the rectangle's text, "popoverContentSize": the size's text}.
    using PresentPopover = std::function<void(const QVariantMap&)>;

    PeriodicalViewController();
    ~PeriodicalViewController() override;

    void setPeriodicalItems(const QList<PeriodicalItemPtr>& items) { m_periodicalItems = items; }
    void setCurrentPeridicalID(int id) { m_currentPeridicalID = id; }
    int currentPeridicalID() const { return m_currentPeridicalID; }
    void setDelegate(PeriodicalViewControllerDelegate* delegate) { m_delegate = delegate; }
    void setPresentPopoverSelector(PresentPopover present) { m_present = std::move(present); }
    void setPopoverFromRect(const platform::ui::Rect& rect) { m_popoverFromRect = rect; }
    // Asks for the popover, as wide as the given view's content.
    void presentPopover(platform::ui::ScrollView* content);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    platform::ui::TableView* tableView() const { return m_tableView.data(); }

    int numberOfRowsInSection(platform::ui::TableView* table, int section) override;
    platform::ui::TableViewCell* cellForRowAtIndexPath(platform::ui::TableView* table,
                                                      const platform::ui::IndexPath& path) override;
    double heightForRowAtIndexPath(platform::ui::TableView*, const platform::ui::IndexPath&) override { return 60; }
    void didSelectRowAtIndexPath(platform::ui::TableView* table, const platform::ui::IndexPath& path) override;

private:
    void selectCurrentRow();

    QList<PeriodicalItemPtr> m_periodicalItems;
    int m_currentPeridicalID = 0;
    platform::GuardedPtr<PeriodicalViewControllerDelegate> m_delegate;
    PresentPopover m_present;
    platform::ui::Rect m_popoverFromRect;
    QPointer<platform::ui::TableView> m_tableView;
};
