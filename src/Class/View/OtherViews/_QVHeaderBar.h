#pragma once
// The 1024 x 56 bar across the top of the tab pages and of the pages laid
// over them. Its type, fixed at creation, decides what it carries (0 home,
// 1 channel and list pages, 2 and 3 a back button, 4 search input, 5
// personal centre; any other value the background only). Every bar shows a
// centred title, a text or an icon. The bar opens the personal centre over
// the root tab bar's view and closes it, drops the play-history board and
// passes search and back taps to its delegate. Main thread only.
#include "platform/foundation/Guard.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

class CustomTextField;

namespace platform::ui {
class Button;
class ImageView;
class ViewController;
} // namespace platform::ui

inline constexpr const char* kNSNotificationDidShowPlayRecord = "kNSNotificationDidShowPlayRecord";
inline constexpr const char* kNSNotificationDidShowPersonalCenter = "kNSNotificationDidShowPersonalCenter";
inline constexpr const char* kNSNotificationDidClosePersonalCenter = "kNSNotificationDidClosePersonalCenter";

// The object of "kNSNotificationClosePersonalCenter" that asks for a slide
// out (a bar's type-5 back button posts it); any other object closes at once.
const void* personalCenterCloseAnimatedObject();

class QVHeaderBarDelegate : public virtual platform::Guarded {
public:
    virtual ~QVHeaderBarDelegate() = default;
    // Whether the delegate adopts the protocol, and answers each operation.
    virtual bool conformsToQVHeaderBarDelegate() const { return true; }
    virtual bool answersSearchBtnOnClick() const { return true; }
    virtual bool answersBackButtonDidClick() const { return true; }
    virtual void searchBtnOnClick(QObject* sender) { Q_UNUSED(sender); }
    virtual void backButtonDidClick(QObject* sender) { Q_UNUSED(sender); }
};

// What the bar asks of the application around it: the shared player, the
// personal centre, the root tab bar's view, the play-history board and the
// application's open-URL entry. A slot of the services root that the
// application installs; the interface itself is the default, with which
// those taps do nothing.
class HeaderBarServices {
public:
    virtual ~HeaderBarServices() = default;
    // Lays the personal centre's view over the shared player (true), which
    // holds it, or lifts it (false), which lets it play again.
    virtual void coverSharedPlayer(platform::ui::View* panel, bool laid)
    {
        Q_UNUSED(panel);
        Q_UNUSED(laid);
    }
    // A new navigation controller whose root is the personal centre; none
    // while the personal centre is not built.
    virtual platform::ui::ViewController* makePersonalCenterController() { return nullptr; }
    // The root tab bar's view, and the view the personal centre goes below
    // (the download drag view) or null.
    virtual platform::ui::View* tabBarView() { return nullptr; }
    virtual platform::ui::View* downloadDragView() { return nullptr; }
    // Closes a detail page open inside the personal centre, without animation.
    virtual void closePersonalCenterDetailPage() {}
    virtual void showPlayRecordingBoard() {}
    // The application's open-URL entry: addresses of the client's own
    // scheme ("qumavideohd://...") go to its action layer.
    virtual void openURL(const QString& url) { Q_UNUSED(url); }
};

// Whether the singing-contest entry is new on this installation: YES the
// first time ever asked, NO afterwards.
bool headerBarEntryIsNewFeature();

class _QVHeaderBar : public platform::ui::View, public platform::ui::TextFieldDelegate {
    Q_OBJECT
public:
    _QVHeaderBar(const QString& title, const platform::ui::Image& icon, int type);
    ~_QVHeaderBar() override;

    int headerBarType() const { return m_type; }
    void setDelegate(QVHeaderBarDelegate* delegate) { m_delegate = delegate; }
    QVHeaderBarDelegate* delegate() const { return m_delegate.get(); }
    void setTitle(const QString& title);
    void setTitleMaxWidth(int width) { m_titleMaxWidth = width; }
    int titleMaxWidth() const { return m_titleMaxWidth; }
    void backBtnShow(bool show);

    platform::ui::Button* searchBtn() const { return m_searchBtn; }
    platform::ui::Button* playHistoryBtn() const { return m_playHistoryBtn; }
    platform::ui::Button* personalCenterBtn() const { return m_personalCenterBtn; }
    platform::ui::Button* backBtn() const { return m_backBtn; }
    platform::ui::ImageView* iconImageView() const { return m_iconImageView; }
    CustomTextField* searchField() const { return m_searchField; }
    platform::ui::Button* voiceBtn() const { return m_voiceBtn.data(); }
    platform::ui::ImageView* voiceIcon() const { return m_voiceIcon.data(); }
    platform::ui::View* voiceNewIcon() const { return m_voiceNewIcon.data(); }
    // What a tap on the contest entry says while the service names no contest page.
    inline static const QString kNoContestPageText = QStringLiteral("歌唱比赛暂未开放，敬请期待");
    bool bPersonalCenterShowing() const { return m_bPersonalCenterShowing; }
    bool bSearchFieldShow() const { return m_bSearchFieldShow; }
    platform::ui::ViewController* personalCenterController() const { return m_personalCenterController.data(); }

    void openPersonalCenterWithAnimated(bool animated);
    void closePersonalCenter(const platform::Notification& note);
    void searchBtnOnClick();
    void historyBtnDidClick();
    void personalCenterBtnTouchUpInside();
    void backBtnTouchUpInside();
    void personalCenterBackBtnTouched();
    // The singing-contest entry: added or removed by the server switch.
    void shouldShowVoiceEnterButton();
    void voiceBtnDidClick();
    void willAppeared();
    void textFieldDidBeginEditing(platform::ui::TextField* field) override;

    // The font of the title: Arial 22 (20 on the detail page).
    QFont titleFont() const;
    static QFont titleFontFor(bool detailPage);

private:
    void addBackground();
    void addLogo();
    void addSearchAndHistoryButtons();
    void addPersonalCenterButton();
    void addBackButton();
    void addSearchField();
    void addVoiceBtn();
    void fireRotationAnimate();
    void addChannelTitleView(const platform::ui::Image& icon, const QString& title);
    void removePersonalCenter();

    int m_type = 1;
    int m_titleMaxWidth = -1;
    bool m_bPersonalCenterShowing = false;
    bool m_bSearchFieldShow = false;
    platform::GuardedPtr<QVHeaderBarDelegate> m_delegate;
    platform::ui::Button* m_searchBtn = nullptr;
    platform::ui::Button* m_playHistoryBtn = nullptr;
    platform::ui::Button* m_personalCenterBtn = nullptr;
    platform::ui::Button* m_backBtn = nullptr;
    platform::ui::ImageView* m_iconImageView = nullptr;
    CustomTextField* m_searchField = nullptr;
    QPointer<platform::ui::Button> m_voiceBtn;
    QPointer<platform::ui::ImageView> m_voiceIcon;
    QPointer<platform::ui::View> m_voiceNewIcon;
    QPointer<platform::ui::ViewController> m_personalCenterController;
    std::vector<platform::ObserverToken> m_observers;
    platform::Guard m_guard;
};
