/*
 * Follows the client's log and keeps, in order, each place where a self-moving part was told to
 * be. Every question first reads what the log gained since the last one, so answers are as fresh
 * as the file. A mark is simply the number of entries so far; since() replays the entries before
 * it for the starting places and adds those after it. follow() must name the log first, and it
 * forgets all that an earlier log told.
 */
#include "driver/SelfMovingParts.h"

#include <QFile>
#include <QRegularExpression>

namespace display {

namespace {

// Pixels around a told rectangle that its drawing may still touch (a
// caret's blended edges).
constexpr int kMargin = 2;

} // namespace

void SelfMovingParts::follow(const QString& path)
{
    m_path = path;
    m_offset = 0;
    m_partial.clear();
    m_told.clear();
}

void SelfMovingParts::read()
{
    QFile file(m_path);
    // A log that does not exist yet leaves the offset alone, so the next call tries again from the
    // same place.
    if (m_path.isEmpty() || !file.open(QIODevice::ReadOnly) || !file.seek(m_offset))
        return;
    const QByteArray more = file.readAll();
    m_offset += more.size();
    m_partial += more;
    static const QRegularExpression shows(
        QStringLiteral("^debug nimb\\.ui: (\\S+) moves by itself at (-?\\d+),(-?\\d+) (\\d+)x(\\d+)$"));
    static const QRegularExpression gone(QStringLiteral("^debug nimb\\.ui: (\\S+) moves by itself no more$"));
    // Only complete lines: the last piece may be a line still being written.
    const qsizetype end = m_partial.lastIndexOf('\n');
    if (end < 0)
        return;
    const QStringList lines = QString::fromUtf8(m_partial.left(end)).split(QLatin1Char('\n'));
    // The unfinished tail waits for the next read: of "a\nb" only "a" is parsed now, and "b"
    // stays.
    m_partial.remove(0, end + 1);
    for (const QString& line : lines) {
        if (!line.contains(QLatin1String(" moves by itself ")))
            continue;
        if (const auto m = shows.match(line); m.hasMatch())
            m_told.emplace_back(m.captured(1), QRect(m.captured(2).toInt(), m.captured(3).toInt(),
                                                     m.captured(4).toInt(), m.captured(5).toInt()));
        else if (const auto g = gone.match(line); g.hasMatch())
            m_told.emplace_back(g.captured(1), QRect());
    }
}

qsizetype SelfMovingParts::mark()
{
    read();
    return qsizetype(m_told.size());
}

QRegion SelfMovingParts::since(qsizetype mark)
{
    read();
    QHash<QString, QRect> atMark;
    for (qsizetype i = 0; i < mark && i < qsizetype(m_told.size()); ++i)
        atMark[m_told[i].first] = m_told[i].second;
    QRegion region;
    const auto add = [&](const QRect& r) {
        // A caret at 508,214 of 2x18 is left out as 506,212 of 6x22. The empty rectangle of a part
        // that went adds nothing.
        if (!r.isEmpty())
            region += r.adjusted(-kMargin, -kMargin, kMargin, kMargin);
    };
    for (const QRect& r : std::as_const(atMark))
        add(r);
    for (qsizetype i = mark; i < qsizetype(m_told.size()); ++i)
        add(m_told[i].second);
    return region;
}

QRect SelfMovingParts::where(const QString& part)
{
    read();
    // Searched from the newest entry, so a part told gone gives its empty rectangle and not an
    // older place.
    for (auto told = m_told.rbegin(); told != m_told.rend(); ++told)
        if (told->first == part)
            return told->second;
    return {};
}

} // namespace display
