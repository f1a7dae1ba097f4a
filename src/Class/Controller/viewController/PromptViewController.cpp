/*
 * Builds the pieces of a prompt sheet and puts the finished sheet on screen. The generate methods
 * return styled controls for the caller to place, and the bar item and title view accessors go
 * straight to the navigation item, so no second copy can drift from what the bar holds. loadView
 * supplies a root view of 390 by 240. The static methods of PersonalSettingViewController present
 * a navigation controller and then fit its container around the top controller's view, so the
 * frame that view has before presenting decides the size of the sheet.
 */
#include "Class/Controller/viewController/PromptViewController.h"
#include "Class/Controller/viewController/PersonalSettingViewController.h"

#include "Class/View/CustomView/CustomSwitch.h"
#include "Class/View/CustomView/LoginFields.h"
#include "modules/Utility/Classes/Additions/ImageAdditions.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

BarButtonItem* PromptViewController::leftBarButtonItem()
{
    return navigationItem()->leftBarButtonItem();
}

void PromptViewController::setLeftBarButtonItem(BarButtonItem* item)
{
    navigationItem()->setLeftBarButtonItem(item);
}

BarButtonItem* PromptViewController::rightBarButtonItem()
{
    return navigationItem()->rightBarButtonItem();
}

void PromptViewController::setRightBarButtonItem(BarButtonItem* item)
{
    navigationItem()->setRightBarButtonItem(item);
}

View* PromptViewController::titleView()
{
    return navigationItem()->titleView();
}

void PromptViewController::setTitleView(View* view)
{
    navigationItem()->setTitleView(view);
}

BarButtonItem* PromptViewController::generateBarButtonItemWithTitle(const QString& title, QObject* target,
                                                                    std::function<void()> action)
{
    return generateBarButtonItemWithTitle(title, false, target, std::move(action));
}

BarButtonItem* PromptViewController::generateBarButtonItemWithLongTitle(const QString& title, QObject* target,
                                                                        std::function<void()> action)
{
    return generateBarButtonItemWithTitle(title, true, target, std::move(action));
}

// Both public variants end here and differ only in width: 87 for a long title, 62 otherwise, at
// the same height of 35. The title is not measured, so the caller has to pick the variant that
// fits.
BarButtonItem* PromptViewController::generateBarButtonItemWithTitle(const QString& title, bool isLong,
                                                                    QObject* target, std::function<void()> action)
{
    auto* button = new Button(Rect(0, 0, isLong ? 87 : 62, 35));
    // The 8-point edges keep their shape while the middle stretches, which lets one picture serve
    // both widths.
    const EdgeInsets caps{8, 8, 8, 8};
    button->setBackgroundImage(Image::named(QStringLiteral("login_title_botton_normal.png")).resizable(caps));
    button->setBackgroundImage(Image::named(QStringLiteral("login_title_botton_highlight.png")).resizable(caps),
                               ControlStateHighlighted);
    button->setTitle(title);
    // The action usually reaches into the target, and the button may outlive it. The QPointer
    // turns null when the target is destroyed, so a late tap does nothing; a null target likewise
    // gives a button that never runs its action.
    QPointer<QObject> guard = target;
    button->addTarget(button, [guard, action](Control*, const Event*) {
        if (guard && action)
            action();
    }, ControlEventTouchUpInside);
    return new BarButtonItem(button);
}

Button* PromptViewController::generateTitleViewWithFrame(const Rect& frame, const QString& title,
                                                         const QString& imageName)
{
    auto* button = new Button(frame);
    button->titleLabel()->setFont(fonts::systemFont(20));
    button->setTitle(title);
    // An empty name means a title without a picture, and the image lookup is skipped.
    if (!imageName.isEmpty())
        button->setImage(Image::named(imageName));
    return button;
}

Button* PromptViewController::generateTextButtonWithFrame(const Rect& frame, const QString& title)
{
    auto* button = new Button(frame);
    button->titleLabel()->setFont(fonts::boldSystemFont(17));
    button->setTitle(title);
    return button;
}

Button* PromptViewController::generateSubtextButtonWithFrame(const Rect& frame, const QString& title)
{
    Button* button = generateTextButtonWithFrame(frame, title);
    // Replaces the 17-point font set by generateTextButtonWithFrame, so this has to come after
    // that call.
    button->titleLabel()->setFont(fonts::boldSystemFont(15));
    button->setTitleColor(QColor(170, 170, 170));
    return button;
}

TextField* PromptViewController::generateTextFieldWithFrame(const Rect& frame, const QString& placeholder,
                                                             bool secureTextEntry)
{
    auto* field = new LoginTextField(frame);
    field->setReturnKeyType(ReturnKeyType::Default);
    field->setFont(fonts::boldSystemFont(17));
    field->setPlaceholder(placeholder);
    field->setSecureTextEntry(secureTextEntry);
    return field;
}

// Only the origin of the frame is used; the switch keeps its own size, and the width and height
// passed in have no effect.
CustomSwitch* PromptViewController::generateSwitchWithFrame(const Rect& frame, bool on)
{
    CustomSwitch* control = CustomSwitch::initWithOn(on);
    control->setOrigin(frame.origin);
    return control;
}

Button* PromptViewController::generateCommitButtonWithFrame(const Rect& frame, const QString& title)
{
    auto* button = new Button(frame);
    button->titleLabel()->setFont(fonts::boldSystemFont(20));
    button->setTitle(title);
    button->setBackgroundImage(ImageAdditions::resizableImage(Image::named(QStringLiteral("upload_87-35-default1.png"))));
    button->setBackgroundImage(ImageAdditions::resizableImage(Image::named(QStringLiteral("upload_87-35-selected.png"))),
                               ControlStateHighlighted);
    return button;
}

void PromptViewController::loadView()
{
    // This size matters beyond loading: presentFromViewController reads the top view's frame to
    // size the sheet, so a page that keeps it gets a sheet 390 wide.
    auto* root = new View(Rect(0, 0, 390, 240));
    root->setBackgroundColor(Qt::black);
    auto* frame = new ImageView(root->bounds());
    frame->setImage(Image::named(QStringLiteral("Upload-Bg.png")).resizable(EdgeInsets{1, 9, 217, 9}));
    frame->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    root->addSubview(frame);
    setView(root);
}

// With a container height of 768, a content height of 240 and no margin, the top is (768 - 240) *
// 0.382, about 201.7, a little above the middle. Content taller than the container gives a
// negative top. A given margin is returned unchanged, zero included.
double PersonalSettingViewController::sheetTop(double containerHeight, double contentHeight, int topMargin)
{
    if (topMargin != kNoTopMargin)
        return topMargin;
    return (containerHeight - contentHeight) * 0.382;
}

void PersonalSettingViewController::presentFromViewController(NavigationController* sheet, ViewController* presenting, bool,
                               std::function<void()> completion)
{
    presentFromViewController(sheet, presenting, kNoTopMargin, true, std::move(completion));
}

void PersonalSettingViewController::presentFromViewController(NavigationController* sheet, ViewController* presenting, int topMargin,
                               bool animated, std::function<void()> completion)
{
    // Nothing is presented without both controllers, and the completion is not called either.
    if (!sheet || !presenting)
        return;
    sheet->setModalPresentationStyle(ModalPresentationStyle::PageSheet);
    sheet->setModalTransitionStyle(ModalTransitionStyle::CoverVertical);
    sheet->navigationBar()->setBackgroundImage(ImageAdditions::resizableImage(Image::named(QStringLiteral("share_title_bg.png"))));
    sheet->navigationBar()->setClipsToBounds(true);
    sheet->view()->setBackgroundColor(Qt::black);
    ViewController* top = sheet->topViewController();
    // Taken before presenting, because the presentation may resize the view to its own page sheet
    // dimensions. The saved frame is put back afterwards and also drives the container's size
    // below.
    const Rect contentFrame = top ? top->view()->frame() : Rect();
    presenting->presentViewController(sheet, animated, std::move(completion));
    if (top)
        top->view()->setFrame(contentFrame);
    // Looked up only after presenting, since that is what places the sheet's view inside a
    // container. Without one the sheet keeps the placement the presentation gave it.
    View* container = sheet->view()->superview();
    if (!container)
        return;
    const double barHeight = sheet->navigationBar()->frame().height();
    const double centreX = container->center().x;
    // The content frame excludes the navigation bar, so its height is added: content of 240 under
    // a bar of 44 needs 284.
    const double height = contentFrame.height() + barHeight;
    const Rect parentBounds = container->superview() ? container->superview()->bounds() : container->bounds();
    // The container keeps its horizontal centre while its width changes: a centre of 384 and a
    // content width of 390 put the left edge at 189. The centre is read before this call for that
    // reason.
    container->setFrame(Rect(centreX - contentFrame.width() / 2, sheetTop(parentBounds.height(), contentFrame.height(), topMargin),
                             contentFrame.width(), height));
    container->setCornerRadius(10);
    // The rounded corners show only if the bar and the content are clipped to the container.
    container->setClipsToBounds(true);
}

void PersonalSettingViewController::dismiss(NavigationController* sheet)
{
    if (sheet)
        sheet->dismissViewControllerAnimated(true);
}

