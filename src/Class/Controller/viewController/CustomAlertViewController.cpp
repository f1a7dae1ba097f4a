/*
 * Builds a modal alert out of tagged views, animates it in and out, and reports the chosen button
 * to a delegate. showAlertView claims a process-wide flag, builds the backdrop and box inside a
 * host controller's view, lays them out, then runs a bounce that ends by enabling the buttons. A
 * tap, or return in the password field, goes through dismissAlertView(Button*), which starts the
 * fade-out and tells the delegate; the end of the fade runs alertViewIsRemoved, which deletes the
 * alert. The parts are found again by tag rather than kept in members, so the tags must stay
 * unique within the box. The flag and the host's last-alert pointer are shared between alerts and
 * are released together.
 */
#include "Class/Controller/viewController/CustomAlertViewController.h"

#include "platform/foundation/Shutdown.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <cmath>

using namespace platform::ui;

namespace {

// host() may answer null, when no application has been set for example, so its users here test the
// result before calling it.
WeakRef<CustomAlertHost> g_host;
// Set from showAlertView until the start of the fade-out, not its end, so a new alert may come up
// while the old one is still fading.
bool g_alertShown = false;

constexpr double kBoxWidth = 284;
const Point kCentre{512, 374};
// 125 points above kCentre, to leave room for the keyboard.
const Point kKeyboardCentre{512, 249};

// Return in the user-name field moves to the password field; return in the
// password field confirms.
class FieldReturns : public QObject, public TextFieldDelegate {
public:
    // Being a child of the alert, the handler is deleted with it, so the plain m_alert pointer
    // does not outlive its target.
    FieldReturns(CustomAlertViewController* alert) : QObject(alert), m_alert(alert) {}
    bool textFieldShouldReturn(TextField* field) override
    {
        // The tag tells the two fields apart; a field with another tag is treated as the password
        // field and confirms.
        if (field->tag() == CustomAlertViewController::kUserNameFieldTag) {
            if (TextField* other = m_alert->passwordField())
                other->becomeFirstResponder();
        } else if (Button* confirm = m_alert->buttonAtIndex(CustomAlertViewController::kConfirmButtonIndex)) {
            m_alert->dismissAlertView(confirm);
        }
        return true;
    }

private:
    CustomAlertViewController* m_alert;
};

} // namespace

CustomAlertViewController::CustomAlertViewController(const QString& title, const QString& message,
                                                     CustomAlertViewControllerDelegate* delegate,
                                                     const QString& cancelButtonTitle,
                                                     const QString& otherButtonTitle)
    : m_title(title), m_message(message), m_cancelTitle(cancelButtonTitle), m_otherTitle(otherButtonTitle)
{
    m_delegate.set(delegate);
    // The observer lasts as long as the token in m_modalObserver. Posters must pass a QObject's
    // address or null, because the untyped pointer is cast straight to QObject before qobject_cast
    // checks its class. Null means that a controller was dismissed, while an object that is not a
    // ViewController is ignored.
    m_modalObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("__QV_modal_view_notification"), nullptr, [this](const platform::Notification& note) {
            auto* object = static_cast<QObject*>(const_cast<void*>(note.object));
            if (!note.object)
                modalViewPresented(nullptr);
            else if (auto* vc = qobject_cast<ViewController*>(object))
                modalViewPresented(vc);
        });
}

// Covers an alert deleted while still on screen: without releasing the flag here, later alerts
// would be refused. After a normal dismissal m_isAlertShown is already false and that part is
// skipped.
CustomAlertViewController::~CustomAlertViewController()
{
    m_delegate.set(nullptr);
    if (m_isAlertShown) {
        g_alertShown = false;
        // Cleared only when it still names this alert, since another alert may have registered
        // itself in the meantime.
        if (CustomAlertHost* h = host(); h && h->lastAlertViewController() == this)
            h->setLastAlertViewController(nullptr);
    }
    if (View* backdrop = m_backdrop.data()) {
        backdrop->removeAndDelete();
    }
}

void CustomAlertViewController::setHost(CustomAlertHost* h, QObject* guard)
{
    g_host.set(h, guard);
}

CustomAlertHost* CustomAlertViewController::host()
{
    return g_host.get();
}

bool CustomAlertViewController::isAnyAlertShown()
{
    return g_alertShown;
}

// Resets just the flag; an alert's views and the host's last-alert pointer stay as they are.
void CustomAlertViewController::resetForTesting()
{
    g_alertShown = false;
}

void CustomAlertViewController::setCustomerView(View* view)
{
    m_customerView = view;
}

// Reads the live field, not the initial text given to setUserNameText, so the result is null
// before the alert is shown.
QString CustomAlertViewController::userNameText() const
{
    TextField* f = userNameField();
    return f ? f->text() : QString();
}

QString CustomAlertViewController::passwordText() const
{
    TextField* f = passwordField();
    return f ? f->text() : QString();
}

// A button's index doubles as its view tag, so 1 finds cancel and 2 finds confirm. The cast turns
// a tagged view of another class into null.
Button* CustomAlertViewController::buttonAtIndex(int index) const
{
    return m_alertView ? qobject_cast<Button*>(m_alertView->viewWithTag(index)) : nullptr;
}

TextField* CustomAlertViewController::userNameField() const
{
    return m_alertView ? qobject_cast<TextField*>(m_alertView->viewWithTag(kUserNameFieldTag)) : nullptr;
}

TextField* CustomAlertViewController::passwordField() const
{
    return m_alertView ? qobject_cast<TextField*>(m_alertView->viewWithTag(kPasswordFieldTag)) : nullptr;
}

// Picks the controller whose view will hold the backdrop. The root comes from the host, or failing
// that from the key window; with neither, the result is null and showAlertView refuses. A
// controller presented by the root wins over the root itself.
ViewController* CustomAlertViewController::hostController() const
{
    ViewController* root = nullptr;
    if (CustomAlertHost* h = host())
        root = h->rootViewController();
    if (!root)
        if (Window* w = Window::keyWindow())
            root = w->rootViewController();
    if (!root)
        return nullptr;
    if (ViewController* presented = root->presentedViewController())
        return presented;
    // Searches from the last child back, so the latest child with a presentation wins. The child
    // itself is returned, not the controller it presents.
    const auto children = root->childViewControllers();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->presentedViewController())
            return *it;
    return root;
}

// Sizes the box for one of four cases: message only, title and message, title only, or neither. In
// each, the 43-point buttons end 15 points above the bottom edge. With a title and a message 40
// points high, the message spans 49 to 89, the buttons 104 to 147, and the box is 162 high.
void CustomAlertViewController::layoutSubviews()
{
    if (!m_alertView)
        return;
    const bool hasTitle = !m_title.isEmpty();
    const bool hasMessage = !m_message.isEmpty();
    // The text wraps at 264, the box width less 10 points on each side, and the height is rounded
    // up so that the last line is not cut off.
    const double h = hasMessage ? std::ceil(textSize(m_message, fonts::systemFont(16), Size(264, 100000)).height) : 0;
    Rect box, title, message;
    double y = 0;
    if (hasMessage && !hasTitle) {
        box = Rect(0, 0, kBoxWidth, h + 93);
        message = Rect(10, 20, 264, h);
        y = h + 35;
    } else if (hasMessage) {
        box = Rect(0, 0, kBoxWidth, h + 122);
        title = Rect(10, 10, 264, 39);
        message = Rect(10, 49, 264, h);
        y = h + 64;
    } else if (hasTitle) {
        box = Rect(0, 0, kBoxWidth, 122);
        title = Rect(10, 10, 264, 39);
        y = 64;
    } else {
        box = Rect(0, 0, kBoxWidth, 78);
        y = 20;
    }
    // The caller's rectangle replaces only the title's frame; the box height and the button
    // position still follow the cases above.
    if (!m_customerTitleRect.isEmpty())
        title = m_customerTitleRect;
    // Drops any scale left by the bounce before the frame is set, so the box gets its natural
    // size.
    m_alertView->setTransform(Transform());
    m_alertView->setFrame(box);
    if (View* t = m_alertView->viewWithTag(kTitleTag))
        t->setFrame(title);
    if (View* m = m_alertView->viewWithTag(kMessageTag))
        m->setFrame(message);
    Button* cancel = buttonAtIndex(kCancelButtonIndex);
    Button* other = buttonAtIndex(kConfirmButtonIndex);
    // Two buttons span 11 to 138 and 146 to 273, leaving 8 points between them and 11 at the right
    // edge. A single button takes the full 262. A button without a title still exists but gets an
    // empty frame.
    const bool c = !m_cancelTitle.isEmpty(), o = !m_otherTitle.isEmpty();
    if (cancel)
        cancel->setFrame(c ? Rect(11, y, o ? 127 : kBoxWidth - 22, 43) : Rect());
    if (other)
        other->setFrame(o ? Rect(c ? 146 : 11, y, c ? 127 : kBoxWidth - 22, 43) : Rect());
    m_alertView->setCenter(kCentre);
    if (View* bg = m_alertView->viewWithTag(kBackgroundTag))
        bg->setFrame(m_alertView->bounds());
}

// Must follow layoutSubviews, whose title and button frames it reads and shifts. With a title
// only, the title ends at 49, the name row spans 59 to 90 and the password row 105 to 136. The
// buttons move from 64 to 151 and the box grows from 122 to 209, which is the same 87 points and
// keeps the 15-point bottom margin.
void CustomAlertViewController::addTextFields()
{
    View* titleLabel = m_alertView->viewWithTag(kTitleTag);
    const Rect title = titleLabel ? titleLabel->frame() : Rect();
    auto makeLabel = [&](const QString& key, double y) {
        auto* label = new Label(Rect(title.x() + 10, y, 50, 31));
        label->setText(platform::localizedString(key));
        label->setTextColor(Qt::white);
        label->setBackgroundColor(Qt::transparent);
        m_alertView->addSubview(label);
        return label;
    };
    auto makeField = [&](Label* label, int tag, bool secure) {
        const Rect lf = label->frame();
        auto* field = new TextField(Rect(lf.x() + lf.width(), lf.y(), 194, 31));
        field->setBorderStyle(TextBorderStyle::RoundedRect);
        field->setEnablesReturnKeyAutomatically(true);
        field->setSecureTextEntry(secure);
        field->setReturnKeyType(secure ? ReturnKeyType::Done : ReturnKeyType::Next);
        field->setTag(tag);
        // Each field gets its own handler, owned by the alert through its QObject parent.
        field->setDelegate(new FieldReturns(this), this);
        m_alertView->addSubview(field);
        return field;
    };
    Label* user = makeLabel(QStringLiteral("User Name:"), title.y() + title.height() + 10);
    makeField(user, kUserNameFieldTag, false);
    const Rect uf = user->frame();
    Label* pass = makeLabel(QStringLiteral("Password:"), uf.y() + uf.height() + 15);
    TextField* pf = makeField(pass, kPasswordFieldTag, true);
    const double buttonsY = pf->frame().y() + pf->frame().height() + 15;
    // Buttons with an empty frame are skipped, because they have no title and take no room.
    for (int i : {kCancelButtonIndex, kConfirmButtonIndex})
        if (Button* b = buttonAtIndex(i); b && !b->frame().isEmpty())
            b->setFrame(Rect(b->frame().x(), buttonsY, b->frame().width(), b->frame().height()));
    const Rect box = m_alertView->frame();
    m_alertView->setFrame(Rect(box.x(), box.y(), box.width(), box.height() + 87));
    m_alertView->setCenter(kCentre);
    if (View* bg = m_alertView->viewWithTag(kBackgroundTag))
        bg->setFrame(m_alertView->bounds());
}

// Answers false when this alert is already up, when another is up and force-dismiss is off, or
// when no controller can hold it. On true the alert must live on the heap, since it deletes itself
// after the fade-out.
bool CustomAlertViewController::showAlertView()
{
    if (m_isAlertShown)
        return false;
    CustomAlertHost* h = host();
    if (g_alertShown) {
        if (!m_forceDismissEnabled)
            return false;
        if (CustomAlertViewController* previous = h ? h->lastAlertViewController() : nullptr) {
            // The replaced alert's owner learns that it went away unanswered:
            // it is told "cancel", as if its user had declined.
            CustomAlertViewControllerDelegate* d = previous->delegate();
            // This overload does not tell the delegate, so the call below is what reports the
            // cancel to the replaced alert's owner.
            previous->dismissAlertView();
            if (d)
                d->customAlertViewControllerClickedButtonAtIndex(previous, kCancelButtonIndex);
        }
    }
    ViewController* hostVc = hostController();
    if (!hostVc)
        return false;
    // The flag is the process's: an alert still up when the program's
    // services end (one whose controller outlives its screens) must not keep
    // every later alert from showing once they start again.
    static const auto forgetShownAlert =
        platform::shutdown::addStep(platform::shutdown::Services, "custom alert shown", [] { g_alertShown = false; });
    (void)forgetShownAlert;
    g_alertShown = true;
    m_isAlertShown = true;
    if (h)
        h->setLastAlertViewController(this);

    auto* backdrop = new Button(Rect());
    // Black at 102 of 255, or 40 per cent, dims the host view.
    backdrop->setBackgroundColor(QColor(0, 0, 0, 102));
    m_backdrop = backdrop;
    auto* box = new View(Rect(0, 0, kBoxWidth, 78));
    box->setBackgroundColor(Qt::transparent);
    box->setAutoresizingMask(0);
    m_alertView = box;
    // Added first so that it lies beneath the buttons and labels.
    auto* bg = new ImageView(Image::named(QStringLiteral("alertview_bg.png")).stretchable(142, 31));
    bg->setTag(kBackgroundTag);
    box->addSubview(bg);
    auto makeButton = [&](int tag, const QString& titleText, const QString& image) {
        auto* b = new Button(Rect());
        b->setTag(tag);
        b->setTitle(titleText);
        b->setBackgroundImage(Image::named(image).stretchable(30, 0));
        // Stays disabled until the bounce has finished, so a tap on a moving button does nothing.
        b->setEnabled(false);
        QPointer<CustomAlertViewController> self = this;
        b->addTarget(this, [self](Control* sender, const Event*) {
            if (self)
                self->dismissAlertView(qobject_cast<Button*>(sender));
        }, ControlEventTouchUpInside);
        box->addSubview(b);
    };
    makeButton(kCancelButtonIndex, m_cancelTitle, QStringLiteral("alertview_cancel_button.png"));
    makeButton(kConfirmButtonIndex, m_otherTitle, QStringLiteral("alertview_ok_button.png"));
    auto makeLabel = [&](int tag, const QString& text, const QFont& font) {
        auto* l = new Label(Rect());
        l->setTag(tag);
        l->setText(text);
        l->setFont(font);
        l->setTextColor(Qt::white);
        l->setTextAlignment(TextAlignment::Center);
        l->setBackgroundColor(Qt::transparent);
        l->setNumberOfLines(0);
        box->addSubview(l);
    };
    makeLabel(kMessageTag, m_message, fonts::systemFont(16));
    makeLabel(kTitleTag, m_title, fonts::boldSystemFont(18));

    View* hostView = hostVc->view();
    backdrop->setFrame(hostView->bounds());
    backdrop->setAlpha(0);
    backdrop->addSubview(box);
    hostView->addSubview(backdrop);

    // Runs once the tagged parts are in the box, because it finds them by tag. The text fields
    // come after it since they build on its frames.
    layoutSubviews();
    if (m_needsTextFields) {
        addTextFields();
        if (TextField* f = userNameField()) {
            f->setPlaceholder(m_userNamePlaceHolder);
            f->setText(m_userNameText);
        }
        if (TextField* f = passwordField()) {
            f->setPlaceholder(m_passwordPlaceHolder);
            f->setText(m_passwordText);
        }
    }
    // Has to follow both layout steps, as each of them puts the box back at kCentre.
    if (m_needsTextFields || (h && h->hasKeyboard()))
        box->setCenter(kKeyboardCentre);
    if (m_customerView)
        box->addSubview(m_customerView);
    if (!m_customerTitleRect.isEmpty())
        if (View* t = box->viewWithTag(kTitleTag))
            t->setFrame(m_customerTitleRect);

    // The bounce: grow past the natural size, shrink below it, settle.
    QPointer<View> boxRef = box;
    // The three animation stages last 0.2, 0.15 and 0.15 seconds. The alert or its views may be
    // gone by then, so the closures hold guarded pointers and test them.
    QPointer<View> backdropRef = backdrop;
    QPointer<CustomAlertViewController> self = this;
    // Starts at a thousandth rather than zero, which keeps the transform invertible.
    box->setTransform(makeScale(0.001, 0.001));
    View::animate(0.3 / 1.5, [boxRef, backdropRef] {
        if (boxRef)
            boxRef->setTransform(makeScale(1.1, 1.1));
        if (backdropRef)
            backdropRef->setAlpha(1);
    }, [boxRef, self](bool) {
        View::animate(0.15, [boxRef] { if (boxRef) boxRef->setTransform(makeScale(0.9, 0.9)); }, [boxRef, self](bool) {
            View::animate(0.15, [boxRef] { if (boxRef) boxRef->setTransform(Transform()); }, [self](bool) {
                // An alert dismissed during the bounce must not take the keyboard or get its
                // buttons enabled again while it fades.
                if (!self || !self->m_isAlertShown)
                    return;
                if (TextField* f = self->userNameField())
                    f->becomeFirstResponder();
                for (int i : {kCancelButtonIndex, kConfirmButtonIndex})
                    if (Button* b = self->buttonAtIndex(i))
                        b->setEnabled(true);
            });
        });
    });
    return true;
}

// Frees the flag and the host's pointer at once, then fades for 0.15 seconds. A second call
// returns early, so the removal is scheduled once.
void CustomAlertViewController::dismissAlertView()
{
    if (!m_isAlertShown)
        return;
    g_alertShown = false;
    m_isAlertShown = false;
    if (CustomAlertHost* h = host(); h && h->lastAlertViewController() == this)
        h->setLastAlertViewController(nullptr);
    QPointer<View> backdrop = m_backdrop;
    QPointer<CustomAlertViewController> self = this;
    View::animate(0.15, [backdrop] {
        if (backdrop)
            backdrop->setAlpha(0);
    }, [self](bool) {
        if (self)
            self->alertViewIsRemoved();
    });
}

void CustomAlertViewController::alertViewIsRemoved()
{
    m_title.clear();
    m_message.clear();
    m_delegate.set(nullptr);
    m_cancelTitle.clear();
    m_otherTitle.clear();
    m_userNamePlaceHolder.clear();
    m_passwordPlaceHolder.clear();
    m_userNameText.clear();
    m_passwordText.clear();
    // Only the fade-out's end comes here, never a tap in the alert.
    if (View* backdrop = m_backdrop.data())
        backdrop->removeAndDelete();
    // Deferred to the event loop, because this object's own method is still running.
    deleteLater();
}

// The tapped button's tag is the index reported: confirm carries 2, so the delegate gets 2. A null
// button is ignored.
void CustomAlertViewController::dismissAlertView(Button* button)
{
    if (!button)
        return;
    // Both buttons go dead so that a second tap during the fade cannot report another answer.
    for (int i : {kCancelButtonIndex, kConfirmButtonIndex})
        if (Button* b = buttonAtIndex(i))
            b->setEnabled(false);
    const int index = button->tag();
    dismissAlertView();
    // Told after the flag is released, so the delegate may show another alert from inside its
    // callback.
    if (CustomAlertViewControllerDelegate* d = delegate())
        d->customAlertViewControllerClickedButtonAtIndex(this, index);
}

// Moves up at once when the keyboard appears, but glides back over 0.2 seconds when it goes.
void CustomAlertViewController::adjustFrameWithKeyboard(bool shown)
{
    if (!m_alertView)
        return;
    if (shown) {
        m_alertView->setCenter(kKeyboardCentre);
        return;
    }
    QPointer<View> box = m_alertView;
    View::animate(0.2, [box] {
        if (box)
            box->setCenter(kCentre);
    });
}

// Keeps a showing alert on top by moving its backdrop into the presented controller's view, or
// back into the host's root view on null. With no host, a dismissal leaves it where it is.
void CustomAlertViewController::modalViewPresented(ViewController* presented)
{
    if (!m_backdrop || !m_backdrop->superview())
        return;
    View* target = nullptr;
    if (presented) {
        target = presented->view();
    } else if (CustomAlertHost* h = host()) {
        if (ViewController* root = h->rootViewController())
            target = root->view();
    }
    // Adding the backdrop to its present parent again would gain nothing, so only a real change of
    // view moves it.
    if (target && target != m_backdrop->superview())
        target->addSubview(m_backdrop);
}

// Angles are in radians: 2 gives a half turn, 3 a quarter turn, and 4 three quarters, which looks
// the same as a quarter turn the other way. Other values give no rotation.
Transform CustomAlertViewController::transformForOrientation(int statusBarOrientation)
{
    switch (statusBarOrientation) {
    case 2:
        return makeRotation(-M_PI);
    case 3:
        return makeRotation(M_PI / 2);
    case 4:
        return makeRotation(3 * M_PI / 2);
    default:
        return Transform();
    }
}
