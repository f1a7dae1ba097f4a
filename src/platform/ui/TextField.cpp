/*
 * Joins a control, its delegate and the shared editor into a one-line field. Taking the keys
 * starts the editor once the delegate agrees, and losing them ends it through
 * didLoseFirstResponder, so m_editing follows who holds the keys. The editor calls back for
 * permission, for changes and for caret moves, on which the field scrolls. Presses and the
 * editor's drawing share layoutOrigin, so a press lands on the letter seen there. Delegates and
 * actions may delete the field, hence the QPointer tests after such calls.
 */
#include "platform/ui/TextField.h"

#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace platform::ui {

TextField::TextField(const Rect& frame) : Control(frame), m_editor(*this, *this, TextEditor::Lines::One)
{
    m_editor.setFont(fonts::systemFont(17));
    // Takes effect only without a border; textLine centres the line in a bordered field.
    setContentVerticalAlignment(ContentVerticalAlignment::Top);
}

TextField::~TextField()
{
    if (isFirstResponder()) {
        // Called on Responder, past the override, so that the delegate is not asked and cannot
        // refuse while the field is being destroyed.
        Responder::resignFirstResponder();
        keyboard::inputDidResignFirstResponder();
    }
}

void TextField::setText(const QString& text)
{
    m_editor.setText(text);
    // Text coming or going can show or hide the clear button, which is decided in layoutSubviews.
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::setPlaceholder(const QString& placeholder)
{
    m_placeholder = placeholder;
    setNeedsDisplay();
}

void TextField::setFont(const QFont& font)
{
    m_editor.setFont(font);
    // Another font changes the widths, so the old scroll offset may no longer suit the caret.
    keepCaretInSight();
    setNeedsDisplay();
}

void TextField::setTextColor(const QColor& color)
{
    m_textColor = color;
    setNeedsDisplay();
}

void TextField::setTextAlignment(TextAlignment alignment)
{
    // Kept in the field and not handed to the editor: layoutOrigin shifts the whole layout
    // instead.
    m_alignment = alignment;
    setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle style)
{
    m_borderStyle = style;
    setNeedsDisplay();
}

void TextField::setBackground(const Image& image)
{
    m_background = image;
    setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool secure)
{
    m_editor.setSecure(secure);
    setNeedsDisplay();
}

void TextField::setClearButtonMode(TextFieldViewMode mode)
{
    m_clearButtonMode = mode;
    setNeedsLayout();
}

void TextField::setLeftView(View* view)
{
    // The field owns the view and deletes the old one, so setting the same view again must stop
    // here or it would be deleted and then used. Null just takes the view away.
    if (m_leftView == view)
        return;
    delete m_leftView;
    m_leftView = view;
    if (view)
        addSubview(view);
    setNeedsLayout();
}

void TextField::setLeftViewMode(TextFieldViewMode mode)
{
    m_leftViewMode = mode;
    setNeedsLayout();
}

void TextField::setRightView(View* view)
{
    // Owned and replaced like the left view. While it shows, it takes the place of the clear
    // button.
    if (m_rightView == view)
        return;
    delete m_rightView;
    m_rightView = view;
    if (view)
        addSubview(view);
    setNeedsLayout();
}

void TextField::setRightViewMode(TextFieldViewMode mode)
{
    m_rightViewMode = mode;
    setNeedsLayout();
}

void TextField::setDelegate(TextFieldDelegate* delegate, QObject* guard)
{
    m_delegate.set(delegate, guard);
}

TextFieldDelegate* TextField::delegate() const
{
    // May be null, and is fetched anew before each callback, since a handler can change the
    // delegate in between.
    return m_delegate.get();
}

bool TextField::shows(TextFieldViewMode mode) const
{
    switch (mode) {
    case TextFieldViewMode::Never:
        return false;
    case TextFieldViewMode::WhileEditing:
        // The answer changes with m_editing, which is why both the start and the end of editing
        // ask for a new layout.
        return m_editing;
    case TextFieldViewMode::UnlessEditing:
        return !m_editing;
    case TextFieldViewMode::Always:
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- editing

bool TextField::becomeFirstResponder()
{
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder())
        return false;
    QPointer<TextField> self(this);
    if (TextFieldDelegate* d = delegate())
        if (!d->textFieldShouldBeginEditing(this))
            return false;
    // The delegate may have deleted the field while answering, so self is tested before the base
    // class is called.
    if (!self || !Responder::becomeFirstResponder())
        return false;
    // Set before the editor begins, because its first caret move calls keepCaretInSight, which
    // does not scroll for a field that is not editing.
    m_editing = true;
    // Cleared while the editor is still inactive, so neither the delegate nor the actions hear of
    // a change.
    if (m_clearsOnBeginEditing)
        m_editor.setText(QString());
    m_editor.beginEditing();
    setNeedsLayout();
    setNeedsDisplay();
    keyboard::inputDidBecomeFirstResponder();
    if (TextFieldDelegate* d = delegate())
        d->textFieldDidBeginEditing(this);
    if (self)
        sendActionsForControlEvents(ControlEventEditingDidBegin);
    // True even if a handler has deleted the field or ended the editing since, so callers must
    // check both, as touchesEnded does.
    return true;
}

bool TextField::resignFirstResponder()
{
    if (!isFirstResponder())
        return true;
    if (TextFieldDelegate* d = delegate())
        if (!d->textFieldShouldEndEditing(this))
            return false;
    QPointer<TextField> self(this);
    // Done while the field still holds the keys, since the editor goes through the input method
    // only for the first responder.
    m_editor.commitComposition();
    // A field deleted during the commit no longer holds the keys, which counts as success.
    return !self || Responder::resignFirstResponder();
}

void TextField::didLoseFirstResponder()
{
    endEditing();
}

void TextField::endEditing()
{
    // Makes a second call do nothing, so the delegate and the actions hear of each end once.
    if (!m_editing)
        return;
    QPointer<TextField> self(this);
    // Cleared before the editor ends: its last caret move then finds the field idle, and
    // keepCaretInSight scrolls the text back to its start.
    m_editing = false;
    m_pressing = false;
    m_editor.endEditing();
    setNeedsLayout();
    setNeedsDisplay();
    keyboard::inputDidResignFirstResponder();
    if (TextFieldDelegate* d = delegate())
        d->textFieldDidEndEditing(this);
    if (self)
        sendActionsForControlEvents(ControlEventEditingDidEnd);
}

bool TextField::textEditorShouldReplace(TextRange range, const QString& replacement)
{
    if (TextFieldDelegate* d = delegate())
        return d->shouldChangeCharactersInRange(this, range, replacement);
    return true;
}

void TextField::textEditorDidChange()
{
    // The first character typed or the last one deleted changes whether the clear button shows.
    setNeedsLayout();
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
}

void TextField::textEditorDidMoveCaret()
{
    keepCaretInSight();
    setNeedsDisplay();
}

void TextField::insertText(const QString& text)
{
    if (!m_editing || text.isEmpty())
        return;
    // Only a newline on its own is the return key. One inside a longer text goes to the editor,
    // which turns it into a space.
    if (text == QLatin1String("\n")) {
        returnKeyPressed();
        return;
    }
    m_editor.insertText(text);
}

void TextField::commitText(const QString& text, int replacementStart, int replacementLength)
{
    // A commit that names no range takes the way of typed text, so a lone newline from an input
    // method works as return too.
    if (replacementStart == 0 && replacementLength == 0)
        insertText(text);
    else if (m_editing)
        m_editor.commitText(text, replacementStart, replacementLength);
}

void TextField::deleteBackward()
{
    if (m_editing)
        m_editor.deleteBackward();
}

bool TextField::keyPressed(const QKeyEvent& event)
{
    return m_editing && m_editor.keyPressed(event);
}

void TextField::setMarkedText(const QString& text, int cursor)
{
    if (m_editing)
        m_editor.setMarkedText(text, cursor);
}

QVariant TextField::inputMethodQuery(Qt::InputMethodQuery query) const
{
    return m_editor.inputMethodQuery(query);
}

void TextField::returnKeyPressed()
{
    if (!m_editing)
        return;
    // With this setting, return does nothing in an empty field; neither the delegate nor the
    // action hears of it.
    if (m_enablesReturnKeyAutomatically && text().isEmpty())
        return;
    QPointer<TextField> self(this);
    if (TextFieldDelegate* d = delegate())
        d->textFieldShouldReturn(this);
    if (!self)
        return;
    // A field whose return is wired as an action stops editing on return.
    if (hasActionsForControlEvents(ControlEventEditingDidEndOnExit)) {
        sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
        // The delegate can still refuse to end editing, in which case the field keeps the keys.
        if (self)
            resignFirstResponder();
    }
}

void TextField::clearText()
{
    QPointer<TextField> self(this);
    // The delegate is asked about clearing, not about a replaced range, as the editor's setText
    // asks nothing. For the same reason the change is announced below by hand.
    if (TextFieldDelegate* d = delegate())
        if (!d->textFieldShouldClear(this))
            return;
    if (!self)
        return;
    m_editor.setText(QString());
    setNeedsLayout();
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
}

Rect TextField::touchArea() const
{
    return m_touchOutsets.around(bounds());
}

Point TextField::layoutPoint(const Touch* touch) const
{
    // Not held within the bounds, so a drag past the edge can reach text that is scrolled out of
    // sight.
    return touch->locationInView(this) - layoutOrigin();
}

Point TextField::pressPoint(const Touch* touch) const
{
    // A press can fall in the outsets around the field; it counts at the nearest point inside, so
    // one 5 to the left of the bounds is taken at their left edge.
    return TouchOutsets::nearestIn(bounds(), touch->locationInView(this)) - layoutOrigin();
}

// While the field edits, a press places the caret (Shift+press stretches the
// selection, a double press takes a word) and a drag selects; a tap on a
// field that is not editing begins editing with the caret where it fell.
void TextField::touchesBegan(const TouchSet& touches, const Event* event)
{
    QPointer<TextField> self(this);
    Control::touchesBegan(touches, event);
    Touch* t = touches.anyObject();
    // The base class may run actions that delete the field or end its editing, so both are checked
    // after it.
    if (!self || !t || !m_editing)
        return;
    // Remembers that this press began during editing: only then do moves select text, and
    // touchesEnded does not treat it as a tap that starts editing.
    m_pressing = true;
    m_editor.pressAt(pressPoint(t), t->tapCount(), t->modifierFlags().testFlag(Qt::ShiftModifier));
}

void TextField::touchesMoved(const TouchSet& touches, const Event* event)
{
    QPointer<TextField> self(this);
    Control::touchesMoved(touches, event);
    Touch* t = touches.anyObject();
    if (self && t && m_pressing && m_editing)
        m_editor.dragTo(layoutPoint(t));
}

void TextField::touchesEnded(const TouchSet& touches, const Event* event)
{
    // Read before the base class handles the end of the touch, which may change the state.
    const bool wasTracking = isTracking();
    const bool wasPressing = m_pressing;
    m_pressing = false;
    Touch* t = touches.anyObject();
    const bool inside = t && touchArea().contains(t->locationInView(this));
    QPointer<TextField> self(this);
    Control::touchesEnded(touches, event);
    if (!self || !wasTracking || !inside || !isEnabled() || wasPressing || isFirstResponder())
        return;
    // The caret goes where the tap fell on the text as it showed, and the
    // text stays where it showed: editing begins with the caret at the end,
    // but the field does not scroll there first.
    const Point at = pressPoint(t);
    const double scrolled = m_scrollX;
    // becomeFirstResponder may return true for a field that is deleted or idle again. An empty
    // text, perhaps cleared as editing began, has no place to put the caret but the one it has.
    if (becomeFirstResponder() && self && m_editing && !text().isEmpty()) {
        // The point was measured from the old origin, so the scroll must be back before pressAt
        // turns it into a position.
        m_scrollX = scrolled;
        m_editor.pressAt(at, 1, false);
    }
}

void TextField::touchesCancelled(const TouchSet& touches, const Event* event)
{
    m_pressing = false;
    Control::touchesCancelled(touches, event);
}

// ---------------------------------------------------------------- layout and drawing

Rect TextField::leftViewRectForBounds(const Rect& b) const
{
    if (!m_leftView)
        return Rect();
    const Rect f = m_leftView->frame();
    // Keeps its own size and is centred in height: a view 20 high in a field 30 high sits at y 5.
    return Rect(0, (b.height() - f.height()) / 2, f.width(), f.height());
}

Rect TextField::rightViewRectForBounds(const Rect& b) const
{
    if (!m_rightView)
        return Rect();
    const Rect f = m_rightView->frame();
    return Rect(b.width() - f.width(), (b.height() - f.height()) / 2, f.width(), f.height());
}

Rect TextField::clearButtonRectForBounds(const Rect& b) const
{
    // Leaves 5 free at the right: in a field 200 wide the button spans 176 to 195.
    return Rect(b.width() - 24, (b.height() - 19) / 2, 19, 19);
}

Rect TextField::textRectForBounds(const Rect& b) const
{
    // A border style insets the text by 7 on each side; the views and the button below can only
    // widen that.
    double left = m_borderStyle == TextBorderStyle::None ? 0 : 7;
    double right = left;
    if (m_leftView && shows(m_leftViewMode))
        left = std::max(left, leftViewRectForBounds(b).maxX());
    if (m_rightView && shows(m_rightViewMode))
        right = std::max(right, b.width() - rightViewRectForBounds(b).minX());
    else if (shows(m_clearButtonMode) && !text().isEmpty())
        right = std::max(right, b.width() - clearButtonRectForBounds(b).minX());
    // With a border and the clear button in a field 200 wide, left is 7 and right is 24, leaving
    // 169. A field too narrow for its views gets width 0, not a negative one.
    return Rect(left, 0, std::max(0.0, b.width() - left - right), b.height());
}

QString TextField::displayedText() const
{
    return m_editor.shownText();
}

Rect TextField::textLine() const
{
    const Rect b = bounds();
    const Rect tr = text().isEmpty() ? placeholderRectForBounds(b) : m_editing ? editingRectForBounds(b)
                                                                               : textRectForBounds(b);
    // The line is centred, so a height of 20 in a rectangle of 40 starts 10 down; only a
    // borderless field aligned to the top skips this.
    const double lh = fonts::lineHeight(font());
    double y = tr.y() + (tr.height() - lh) / 2;
    if (contentVerticalAlignment() == ContentVerticalAlignment::Top && m_borderStyle == TextBorderStyle::None)
        y = tr.y();
    return Rect(tr.x(), y, tr.width(), lh);
}

Point TextField::layoutOrigin() const
{
    const Rect line = textLine();
    double x = line.x() - m_scrollX;
    // Scrolled text is wider than the line and has no spare room, so alignment applies only at
    // offset 0.
    if (m_scrollX == 0) {
        // The caret's width is set aside, so that it still fits after the last letter of
        // right-aligned text. A room of 40 moves centred text by 20.
        const double room = line.width() - m_editor.layout().size().width - TextEditLayout::kCaretWidth;
        if (room > 0 && m_alignment == TextAlignment::Center)
            x += room / 2;
        else if (room > 0 && m_alignment == TextAlignment::Right)
            x += room;
    }
    return Point(x, line.y());
}

void TextField::keepCaretInSight()
{
    // A field that is not editing shows its text from the start.
    if (!m_editing) {
        m_scrollX = 0;
        return;
    }
    const double width = textLine().width();
    const double natural = m_editor.layout().size().width + TextEditLayout::kCaretWidth;
    if (natural <= width) {
        m_scrollX = 0;
        return;
    }
    const double caret = m_editor.caretRect().x();
    // Scrolls just far enough to bring the caret to the right edge: with a width of 100 and the
    // caret at 150, the offset is 50 plus the caret's width.
    if (caret - m_scrollX > width - TextEditLayout::kCaretWidth)
        m_scrollX = caret - width + TextEditLayout::kCaretWidth;
    if (caret < m_scrollX)
        m_scrollX = caret;
    // After a deletion the old offset can leave a gap at the right; the upper limit pulls the text
    // back to the edge. That limit is above 0, as text that fits has returned already.
    m_scrollX = std::clamp(m_scrollX, 0.0, natural - width);
}

void TextField::layoutSubviews()
{
    const Rect b = bounds();
    if (m_leftView) {
        m_leftView->setFrame(leftViewRectForBounds(b));
        m_leftView->setHidden(!shows(m_leftViewMode));
    }
    if (m_rightView) {
        m_rightView->setFrame(rightViewRectForBounds(b));
        m_rightView->setHidden(!shows(m_rightViewMode));
    }
    // Must stay the same condition as in textRectForBounds, or the text would run under the button
    // or leave an empty space for it.
    const bool clearShown = shows(m_clearButtonMode) && !text().isEmpty() && !(m_rightView && shows(m_rightViewMode));
    // Made when first needed, then kept and only hidden or shown.
    if (clearShown && !m_clearButton) {
        m_clearButton = new Button(clearButtonRectForBounds(b));
        m_clearButton->setTitle(QStringLiteral("×"));
        m_clearButton->setBackgroundColor(QColor(160, 160, 160));
        // Half of the button's 19, which makes it round.
        m_clearButton->setCornerRadius(9.5);
        QPointer<TextField> self(this);
        m_clearButton->addTarget(this, [self](Control*, const Event*) {
            if (self)
                self->clearText();
        }, ControlEventTouchUpInside);
        addSubview(m_clearButton);
    }
    if (m_clearButton) {
        m_clearButton->setFrame(clearButtonRectForBounds(b));
        m_clearButton->setHidden(!clearShown);
    }
}

void TextField::drawRect(QPainter& painter, const Rect& rect)
{
    Control::drawRect(painter, rect);
    const Rect b = bounds();
    // A background image takes the place of the border; the two are not drawn together.
    if (!m_background.isNull()) {
        m_background.draw(painter, b);
    } else if (m_borderStyle == TextBorderStyle::RoundedRect) {
        QPainterPath path;
        // The half-unit inset puts a pen of width 1 inside the bounds, where an outline on the
        // edge itself would lose its outer half.
        path.addRoundedRect(b.toQt().adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.fillPath(path, Qt::white);
        painter.setPen(QPen(QColor(150, 150, 150), 1));
        painter.drawPath(path);
    } else if (m_borderStyle == TextBorderStyle::Line || m_borderStyle == TextBorderStyle::Bezel) {
        painter.setPen(QPen(QColor(80, 80, 80), 1));
        painter.drawRect(b.toQt().adjusted(0.5, 0.5, -0.5, -0.5));
    }
    // A composition counts as text here, so the placeholder gives way with its first letter
    // although text() is still empty.
    const bool placeholder = text().isEmpty() && !m_editor.editing().hasMarkedText();
    const Rect tr = placeholder ? placeholderRectForBounds(b) : m_editing ? editingRectForBounds(b) : textRectForBounds(b);
    const Rect line = textLine();
    painter.save();
    // Keeps scrolled text out of the side views and the border; the restore at the end lifts the
    // clip again.
    painter.setClipRect(tr.toQt(), Qt::IntersectClip);
    // An idle field draws its text here, aligned by drawText. While editing, only the placeholder
    // comes this way, and the caret is drawn over it afterwards.
    if (placeholder || !m_editing)
        drawText(painter, placeholder ? m_placeholder : displayedText(), font(),
                 placeholder ? QColor(178, 178, 178) : m_textColor, line, m_alignment, LineBreakMode::Clip, 1);
    // While editing, the text comes from the layout that places the caret
    // (only the caret when the placeholder shows).
    if (m_editing)
        m_editor.draw(painter, layoutOrigin(), m_textColor, placeholder);
    painter.restore();
}

} // namespace platform::ui
