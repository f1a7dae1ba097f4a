/*
 * Keeps a label over a text field in step with the field's text and focus, and lays a plain field
 * over a picture cut in three. In the first, setText, typing and focus changes all end in
 * toggleOverlay, which shows the label while the text is empty. In the last, two short calls feed
 * a state word to one loader that swaps all three pictures together.
 */
#include "Class/View/CustomView/LoginFields.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {
const QColor kRestBackground(133, 139, 148);
const QColor kRestText(78, 82, 89);
const QColor kEditingBackground(174, 181, 193);
const QColor kEditingText(88, 92, 101);
} // namespace

QVLoginField::QVLoginField(const Rect& frame) : TextField(frame)
{
    setBackgroundColor(kRestBackground);
    setTextColor(kRestText);
    m_phColor = kRestText;
    const Rect b = bounds();
    auto* overlay = new Label(Rect(b.x() + 8, b.y() + 4, b.width() - 16, b.height() - 8));
    overlay->setOpaque(true);
    overlay->setBackgroundColor(Qt::transparent);
    overlay->setText(TextField::placeholder());
    overlay->setTextColor(m_phColor);
    overlay->setFont(font());
    overlay->setTag(kOverlayTag);
    addSubview(overlay);
    // Typing does not pass through setText, so this event is what hides the label at the first
    // character.
    addTarget(this, &QVLoginField::textDidChange, ControlEventEditingChanged);
}

Label* QVLoginField::overlay() const
{
    // Null when no label carries the tag; the callers here test for that.
    return qobject_cast<Label*>(viewWithTag(kOverlayTag));
}

void QVLoginField::setPlaceholder(const QString& placeholder)
{
    if (Label* l = overlay())
        l->setText(placeholder);
}

void QVLoginField::setText(const QString& text)
{
    TextField::setText(text);
    toggleOverlay();
}

void QVLoginField::textDidChange()
{
    toggleOverlay();
}

void QVLoginField::toggleOverlay()
{
    Label* l = overlay();
    if (!l)
        return;
    if (!text().isEmpty()) {
        l->setHidden(true);
        return;
    }
    l->setHidden(false);
    l->setTextColor(m_phColor);
}

void QVLoginField::applyColours(bool editing)
{
    setText(text());
    setBackgroundColor(editing ? kEditingBackground : kRestBackground);
    setTextColor(editing ? kEditingText : kRestText);
    // Must be set before toggleOverlay, which paints the label with it. A colour from setPhColor
    // therefore lasts until the next focus change.
    m_phColor = editing ? kEditingText : kRestText;
    toggleOverlay();
}

bool QVLoginField::becomeFirstResponder()
{
    const bool result = TextField::becomeFirstResponder();
    applyColours(true);
    return result;
}

bool QVLoginField::resignFirstResponder()
{
    const bool result = TextField::resignFirstResponder();
    applyColours(false);
    return result;
}

Rect QVLoginField::textRectForBounds(const Rect& b) const
{
    // Leaves 8 points at both ends and room for the clear button: 200 wide with a button of 20
    // gives 164.
    return Rect(b.x() + 8, b.y(), b.width() - 16 - clearButtonRectForBounds(b).width(), b.height());
}

LoginTextField::LoginTextField(const Rect& frame) : TextField(frame)
{
    setBorderStyle(TextBorderStyle::RoundedRect);
    setContentVerticalAlignment(ContentVerticalAlignment::Center);
}

HighLightTextField::HighLightTextField(const Rect& frame) : View(frame)
{
    const double w = frame.width();
    const double h = frame.height();
    m_textField = new TextField(Rect(13, 13, w - 28, h - 26));
    m_textField->setBorderStyle(TextBorderStyle::None);
    // The field lies inside the drawn box; a click anywhere in the box edits it.
    m_textField->setTouchOutsets(EdgeInsets(13, 13, 13, 15));
    m_l = new ImageView(Rect(0, 0, 14, h));
    // The end pieces keep 14 points and the middle takes the rest: 300 gives 14, 272 and 14.
    m_m = new ImageView(Rect(14, 0, w - 28, h));
    m_r = new ImageView(Rect(w - 14, 0, 14, h));
    loadNormal();
    addSubview(m_l);
    addSubview(m_m);
    addSubview(m_r);
    // Added last so that the field lies above the pictures.
    addSubview(m_textField);
}

void HighLightTextField::load(const char* state)
{
    // The state word is part of the file name: "nomal" gives textFaild_nomal_l.png, so its
    // spelling has to match the pictures.
    m_l->setImage(Image::named(QStringLiteral("textFaild_%1_l.png").arg(QLatin1String(state))));
    m_m->setImage(Image::named(QStringLiteral("textFaild_%1_m.png").arg(QLatin1String(state))));
    m_r->setImage(Image::named(QStringLiteral("textFaild_%1_r.png").arg(QLatin1String(state))));
}

void HighLightTextField::loadNormal()
{
    load("nomal");
}

void HighLightTextField::loadHighted()
{
    load("hightLight");
}
