#pragma once
// The two small views both play-history screens share: the strip that asks
// a logged-out user to log in so that the history follows the account to
// other devices (a board style and a page style), and the icon-and-text
// view that stands in for the list while the history loads or when there is
// none. Main thread only.
#include "platform/foundation/Guard.h"
#include "platform/ui/View.h"

namespace platform::ui {
class Button;
class ImageView;
class Label;
}

class PRLoginTipView;

// The screen showing a tip; not owned.
class PRLoginTipViewDelegate : public virtual platform::Guarded {
public:
    virtual ~PRLoginTipViewDelegate() = default;
    // Called first when the tip is tapped, before the login overlay opens.
    virtual void loginTipViewDelegateWillShowLoginBoard(PRLoginTipView* tip) = 0;
};

class PRLoginTipView : public platform::ui::View {
    Q_OBJECT
public:
    enum Style { BoardStyle = 1001020, PageStyle = 1001021 };

    explicit PRLoginTipView(int style);
    int style() const { return m_style; }
    void setDelegate(PRLoginTipViewDelegate* delegate) { m_delegate = delegate; }

    // The login button's action: tells the delegate, then opens the login
    // overlay over the root tab bar's view unless a user is logged in.
    void doClick();

    platform::ui::Label* textLabel() const { return m_textLabel; }
    platform::ui::ImageView* iconView() const { return m_iconView; }
    platform::ui::Button* loginButton() const { return m_loginButton; }

protected:
    // The text and positions are applied when the tip joins a superview.
    void didMoveToSuperview() override;

private:
    int m_style;
    platform::ui::ImageView* m_backgroundView = nullptr;
    platform::ui::Label* m_textLabel = nullptr;
    platform::ui::ImageView* m_iconView = nullptr;
    platform::ui::Button* m_loginButton = nullptr;
    platform::GuardedPtr<PRLoginTipViewDelegate> m_delegate;
};

// 376 x 150, clear.
class PRLoadingView : public platform::ui::View {
    Q_OBJECT
public:
    enum Style { BoardStyle = 100910, PageStyle = 100911 };
    // The states: 1 and 3 loading, 2 empty, 4 the list could not be loaded.
    static constexpr int kLoading = 3;
    static constexpr int kEmpty = 2;
    static constexpr int kFailed = 4;

    explicit PRLoadingView(int style);
    int style() const { return m_style; }
    // "播放记录同步中..." for 1 and 3, "暂无播放记录" for 2, the failure
    // for 4, the same text otherwise; then places the icon and the text for
    // the style.
    void showLoadingView(int state);

    platform::ui::ImageView* iconView() const { return m_iconView; }
    platform::ui::Label* textLabel() const { return m_textLabel; }

private:
    int m_style;
    platform::ui::ImageView* m_iconView = nullptr;
    platform::ui::Label* m_textLabel = nullptr;
};
