/*
 * Logs at debug level where the blinking caret and the clock show, one line per change: each paint
 * passes both rectangles to tell(), which compares them with those it last told.
 */
#include "platform/ui/SelfMovingReport.h"

#include "platform/ui/Logging.h"
#include "platform/ui/Responder.h"

namespace platform::ui {

namespace {

// The first responder's caret in screen points while it blinks (a secure
// field's too; none while it shows steady), its fractions rounded outwards.
std::optional<QRect> editingCaret()
{
    const Responder* editing = Responder::currentFirstResponder();
    const std::optional<Rect> caret = editing ? editing->blinkingCaret() : std::nullopt;
    if (!caret)
        return std::nullopt;
    // A caret from x 508.4 to 509.6 becomes x 508, width 2, so the rectangle covers all of it.
    return caret->toQt().toAlignedRect();
}

} // namespace

void SelfMovingReport::screenPainted(const std::optional<QRect>& clock)
{
    if (!lcUi().isDebugEnabled())
        return;
    tell("caret", editingCaret());
    tell("clock", clock);
}

void SelfMovingReport::tell(const char* part, const std::optional<QRect>& area)
{
    if (!lcUi().isDebugEnabled())
        return;
    const auto told = m_told.find(part);
    // Silent for a part that was absent and still is, or that hasn't moved. Past this point a
    // missing area means there is an entry, so the erase below has a valid iterator.
    if (told == m_told.end() ? !area : area == told->second)
        return;
    if (!area) {
        m_told.erase(told);
        qCDebug(lcUi).noquote() << part << "moves by itself no more";
        return;
    }
    m_told[part] = *area;
    qCDebug(lcUi).noquote() << QStringLiteral("%1 moves by itself at %2,%3 %4x%5")
                                   .arg(QLatin1String(part))
                                   .arg(area->x())
                                   .arg(area->y())
                                   .arg(area->width())
                                   .arg(area->height());
}

} // namespace platform::ui
