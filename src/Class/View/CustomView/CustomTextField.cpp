/*
 * Dresses a text field as a search box in the constructor, then keeps its right-hand button and
 * its text area in order. A touch on that button goes to clearText, which empties the text, hides
 * the button and takes the focus again. One rectangle, from textRectForBounds, serves text,
 * editing and placeholder alike.
 */
#include "Class/View/CustomView/CustomTextField.h"

#include "platform/foundation/LocalizedStrings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"

using namespace platform::ui;

CustomTextField::CustomTextField(const Rect& frame) : TextField(frame)
{
    setCustomSearchIcon();
}

void CustomTextField::setCustomSearchIcon()
{
    setReturnKeyType(ReturnKeyType::Search);
    setEnablesReturnKeyAutomatically(true);
    setPlaceholder(platform::localizedString(QStringLiteral("Search placeholder"), QString()));
    setBackground(Image::named(QStringLiteral("Search\uFF0DSearchBar.png")).stretchable(20, 0));
    setFont(fonts::systemFont(20));
    setTextColor(QColor::fromRgbF(0.40f, 0.41f, 0.42f));

    auto* left = new View(Rect(0, 0, 87, 27));
    auto* magnifier = new ImageView(Rect(12, 0, 27, 27));
    magnifier->setImage(Image::named(QStringLiteral("Search\uFF0DIcon\uFF0DSearch.png")));
    left->addSubview(magnifier);
    setLeftView(left);
    setLeftViewMode(TextFieldViewMode::Always);

    // A second call finds the right view in place and adds no further button; the left view is
    // built anew.
    if (!rightView()) {
        auto* right = new View(Rect(0, 0, 33, 32));
        auto* del = new Button(Rect(-10, 0, 33, 32), ButtonType::Custom);
        del->setImage(Image::named(QStringLiteral("Search\uFF0DIcon-Delete.png")));
        del->addTarget(this, &CustomTextField::clearText, ControlEventTouchUpInside);
        right->addSubview(del);
        setRightView(right);
        setDeleteButtonShown(false);
    }
    setExclusiveTouch(true);
}

void CustomTextField::clearText()
{
    setText(QString());
    setDeleteButtonShown(false);
    becomeFirstResponder();
}

void CustomTextField::setDeleteButtonShown(bool shown)
{
    if (!rightView())
        return;
    // Mode and hidden flag change together, as deleteButtonShown reads the mode alone.
    setRightViewMode(shown ? TextFieldViewMode::Always : TextFieldViewMode::Never);
    rightView()->setHidden(!shown);
}

Rect CustomTextField::textRectForBounds(const Rect& b) const
{
    // A field 300 wide gives text from 55 to 255, which leaves 45 points for the button.
    return Rect(b.x() + 55, b.y() + 8, b.width() - 100, b.height());
}

Rect CustomTextField::editingRectForBounds(const Rect& b) const
{
    return textRectForBounds(b);
}

bool CustomTextField::becomeFirstResponder()
{
    TextField::becomeFirstResponder();
    return true;
}
