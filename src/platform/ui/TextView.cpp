/*
 * Runs a wrapping text view that is either at rest or editing, with m_editing choosing the path
 * for typed input, presses and drawing. The text, font and caret live in m_editor, which calls
 * back through the textEditor methods to ask the delegate about a change, to report it, and to
 * have the content resized and scrolled. At rest, layoutText and drawText measure and draw the
 * text; while editing, the editor's own layout draws it, so both need the same wrap width and
 * alignment. Becoming first responder turns editing on, and didLoseFirstResponder turns it off.
 */
#include "platform/ui/TextView.h"

#include "platform/ui/Fonts.h"

#include <QPainter>

namespace platform::ui {

TextView::TextView(const Rect& frame) : ScrollView(frame), m_editor(*this, *this, TextEditor::Lines::Many)
{
    m_editor.setFont(fonts::systemFont(17));
    setBackgroundColor(Qt::white);
    setAlwaysBounceVertical(false);
}

TextView::~TextView()
{
    // The qualified call bypasses this class's override, so the delegate cannot refuse while the
    // view is being destroyed.
    if (isFirstResponder()) {
        Responder::resignFirstResponder();
        keyboard::inputDidResignFirstResponder();
    }
}

void TextView::setText(const QString& text)
{
    m_editor.setText(text);
    updateContentSize();
    setNeedsDisplay();
}

void TextView::setFont(const QFont& font)
{
    m_editor.setFont(font);
    updateContentSize();
    setNeedsDisplay();
}

void TextView::setTextColor(const QColor& color)
{
    m_textColor = color;
    setNeedsDisplay();
}

void TextView::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    // Kept in both places because the editor draws while editing and m_alignment is used at rest.
    m_editor.setAlignment(alignment);
    setNeedsDisplay();
}

void TextView::setTextDelegate(TextViewDelegate* delegate, QObject* guard)
{
    // One object serves both roles, since TextViewDelegate is also a ScrollViewDelegate; the same
    // guard covers both.
    m_textDelegate.set(delegate, guard);
    ScrollView::setDelegate(delegate, guard);
}

TextViewDelegate* TextView::textDelegate() const
{
    return m_textDelegate.get();
}

void TextView::updateContentSize()
{
    // Padding comes off both sides: a 320 wide view wraps at 304, and one narrower than 16 wraps
    // at 0 rather than a negative width.
    const double width = std::max(0.0, bounds().width() - 2 * kPadding);
    m_editor.setWrapWidth(width);
    double height = layoutText(text(), font(), width, 0, 0, LineBreakMode::WordWrap).size.height;
    // A caret on an empty last line (after a line break) needs that line.
    if (m_editing && !text().isEmpty())
        height = std::max(height, m_editor.layout().size().height);
    setContentSize(Size(bounds().width(), height + 2 * kPadding));
}

bool TextView::becomeFirstResponder()
{
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder())
        return false;
    // The delegate may delete the view while answering, so self is checked before any member is
    // used again.
    QPointer<TextView> self(this);
    if (TextViewDelegate* d = textDelegate())
        if (!d->textViewShouldBeginEditing(this))
            return false;
    if (!self || !Responder::becomeFirstResponder())
        return false;
    // Set before the editor starts, so that a caret callback during beginEditing already sizes and
    // scrolls as editing.
    m_editing = true;
    m_editor.beginEditing();
    keyboard::inputDidBecomeFirstResponder();
    setNeedsDisplay();
    // Told last, when the editor and keyboard are ready; no member is touched afterwards, so the
    // delegate may delete the view here.
    if (TextViewDelegate* d = textDelegate())
        d->textViewDidBeginEditing(this);
    return true;
}

bool TextView::resignFirstResponder()
{
    if (!isFirstResponder())
        return true;
    if (TextViewDelegate* d = textDelegate())
        if (!d->textViewShouldEndEditing(this))
            return false;
    QPointer<TextView> self(this);
    // Pending composition is committed while the view is still first responder. If that deletes
    // the view, the result is true and the base class is not called.
    m_editor.commitComposition();
    return !self || Responder::resignFirstResponder();
}

void TextView::didLoseFirstResponder()
{
    // Makes a repeated call harmless: the keyboard and delegate hear of the end once per editing
    // session.
    if (!m_editing)
        return;
    m_editing = false;
    m_pressing = false;
    m_editor.endEditing();
    keyboard::inputDidResignFirstResponder();
    setNeedsDisplay();
    if (TextViewDelegate* d = textDelegate())
        d->textViewDidEndEditing(this);
}

bool TextView::textEditorShouldReplace(TextRange range, const QString& replacement)
{
    if (TextViewDelegate* d = textDelegate())
        return d->shouldChangeTextInRange(this, range.location, range.length, replacement);
    return true;
}

void TextView::textEditorDidChange()
{
    if (TextViewDelegate* d = textDelegate())
        d->textViewDidChange(this);
}

void TextView::textEditorDidMoveCaret()
{
    // The size comes first, so that a caret on a newly added line lies within the content before
    // the view scrolls to it.
    updateContentSize();
    setNeedsDisplay();
    if (!m_editing)
        return;
    // The caret's line with the padding above and below it.
    const Rect caret = m_editor.caretRect();
    // The caret is in layout coordinates, kPadding above its place in the content, so leaving y
    // unshifted already includes the upper padding. A caret at y 40 and 20 high is drawn from 48
    // to 68, and 40 to 76 is made visible.
    scrollRectToVisible(Rect(caret.x() + kPadding, caret.y(), caret.width(), caret.height() + 2 * kPadding), false);
}

void TextView::insertText(const QString& text)
{
    if (m_editing)
        m_editor.insertText(text);
}

void TextView::commitText(const QString& text, int replacementStart, int replacementLength)
{
    if (m_editing)
        m_editor.commitText(text, replacementStart, replacementLength);
}

void TextView::deleteBackward()
{
    if (m_editing)
        m_editor.deleteBackward();
}

bool TextView::keyPressed(const QKeyEvent& event)
{
    return m_editing && m_editor.keyPressed(event);
}

void TextView::setMarkedText(const QString& text, int cursor)
{
    if (m_editing)
        m_editor.setMarkedText(text, cursor);
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    return m_editor.inputMethodQuery(query);
}

// ---------------------------------------------------------------- touches

bool TextView::panShouldBegin() const
{
    // While editing, a drag selects.
    return !m_editing && ScrollView::panShouldBegin();
}

bool TextView::pointInside(Point point, const Event*) const
{
    return m_touchOutsets.around(bounds()).contains(point);
}

Point TextView::layoutPoint(const Touch* touch) const
{
    // Not clamped, so a drag can run past the bounds; a touch at (58, 28) becomes (50, 20) in the
    // layout.
    return touch->locationInView(this) - Point(kPadding, kPadding);
}

Point TextView::pressPoint(const Touch* touch) const
{
    return TouchOutsets::nearestIn(bounds(), touch->locationInView(this)) - Point(kPadding, kPadding);
}

void TextView::touchesBegan(const TouchSet& touches, const Event* event)
{
    Touch* t = touches.anyObject();
    if (!t || !m_editing) {
        ScrollView::touchesBegan(touches, event);
        return;
    }
    m_pressing = true;
    m_editor.pressAt(pressPoint(t), t->tapCount(), t->modifierFlags().testFlag(Qt::ShiftModifier));
}

void TextView::touchesMoved(const TouchSet& touches, const Event* event)
{
    Touch* t = touches.anyObject();
    if (!t || !m_pressing) {
        ScrollView::touchesMoved(touches, event);
        return;
    }
    if (m_editing)
        m_editor.dragTo(layoutPoint(t));
}

void TextView::touchesEnded(const TouchSet& touches, const Event* event)
{
    // Cleared before any return, so a finished press cannot make a later move select.
    const bool wasPressing = m_pressing;
    m_pressing = false;
    Touch* t = touches.anyObject();
    if (wasPressing)
        return;
    if (!t || !m_editable || !pointInside(t->locationInView(this))) {
        ScrollView::touchesEnded(touches, event);
        return;
    }
    // A tap begins editing with the caret where it fell (on the text as it
    // showed when tapped).
    const Point at = pressPoint(t);
    // Saved before editing begins, because the caret callback may scroll the view.
    const Point offset = contentOffset();
    QPointer<TextView> self(this);
    if (becomeFirstResponder() && self && m_editing && !text().isEmpty()) {
        // The text stays where it showed: editing begins with the caret at
        // the end, but the view does not scroll there first.
        setContentOffset(offset);
        // Passed as a single press without shift, whatever the tap count, so the tap that starts
        // editing just places the caret.
        m_editor.pressAt(at, 1, false);
    }
}

void TextView::touchesCancelled(const TouchSet& touches, const Event* event)
{
    m_pressing = false;
    ScrollView::touchesCancelled(touches, event);
}

// ---------------------------------------------------------------- drawing

void TextView::layoutSubviews()
{
    // A new bounds width changes the wrapping, and with it the content height.
    updateContentSize();
}

void TextView::drawRect(QPainter& painter, const Rect& rect)
{
    ScrollView::drawRect(painter, rect);
    if (m_editing) {
        // While editing, the text comes from the layout that places the caret.
        m_editor.draw(painter, Point(kPadding, kPadding), m_textColor);
        return;
    }
    const Size size = contentSize();
    // Takes off the padding that updateContentSize added, so the area has the width and height the
    // text was measured with: content 56 high leaves 40 for text.
    const Rect area(kPadding, kPadding, std::max(0.0, bounds().width() - 2 * kPadding),
                    std::max(0.0, size.height - 2 * kPadding));
    drawText(painter, text(), font(), m_textColor, area, m_alignment, LineBreakMode::WordWrap, 0);
}

} // namespace platform::ui
