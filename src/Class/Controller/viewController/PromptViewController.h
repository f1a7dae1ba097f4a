#pragma once
// The base of the small prompt sheets (a black panel on a framed
// background, 390 x 240) with factories for the controls such sheets hold,
// and the presentation of a navigation controller holding one as a page
// sheet at the golden-section height. Main thread only.
#include "platform/ui/ViewController.h"

#include <QObject>

#include <climits>
#include <functional>

namespace platform::ui {
class BarButtonItem;
class Button;
class NavigationController;
class TextField;
}
class CustomSwitch;

class PromptViewController : public platform::ui::ViewController {
    Q_OBJECT
public:
    PromptViewController() = default;

    platform::ui::BarButtonItem* leftBarButtonItem();
    void setLeftBarButtonItem(platform::ui::BarButtonItem* item);
    platform::ui::BarButtonItem* rightBarButtonItem();
    void setRightBarButtonItem(platform::ui::BarButtonItem* item);
    platform::ui::View* titleView();
    void setTitleView(platform::ui::View* view);

    // A bar item around a custom button of 62 (87 long) x 35 points with the
    // title and the action on touch-up-inside.
    static platform::ui::BarButtonItem* generateBarButtonItemWithTitle(const QString& title, QObject* target,
                                                                        std::function<void()> action);
    static platform::ui::BarButtonItem* generateBarButtonItemWithLongTitle(const QString& title, QObject* target,
                                                                            std::function<void()> action);
    static platform::ui::BarButtonItem* generateBarButtonItemWithTitle(const QString& title, bool isLong,
                                                                        QObject* target, std::function<void()> action);
    static platform::ui::Button* generateTitleViewWithFrame(const platform::ui::Rect& frame, const QString& title,
                                                            const QString& imageName);
    static platform::ui::Button* generateTextButtonWithFrame(const platform::ui::Rect& frame, const QString& title);
    static platform::ui::Button* generateSubtextButtonWithFrame(const platform::ui::Rect& frame, const QString& title);
    static platform::ui::TextField* generateTextFieldWithFrame(const platform::ui::Rect& frame,
                                                               const QString& placeholder, bool secureTextEntry);
    static CustomSwitch* generateSwitchWithFrame(const platform::ui::Rect& frame, bool on);
    static platform::ui::Button* generateCommitButtonWithFrame(const platform::ui::Rect& frame, const QString& title);

    void loadView() override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation) const override { return true; }
};

// Presenting a navigation controller that holds a prompt sheet: class
// operations of PersonalSettingViewController (defined in PromptViewController.cpp).
