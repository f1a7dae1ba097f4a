/*
 * Turns the client's own log into a list of what can be tapped. ask() marks the log, sends
 * SIGUSR1, waits for the closing line and then parses what was written after the mark into pages,
 * panels and controls. When there is no client or the wait fails, the lists stay empty and `came`
 * holds the reason. signature() reduces the result to pages and panels, so that two screens can be
 * compared.
 */
#include "driver/ScreenControls.h"

#include "driver/DisplayedClient.h"

#include <QRegularExpression>

#include <csignal>

namespace display {

QString ScreenControl::describe() const
{
    return QStringLiteral("%1 %2 %3 at %4,%5").arg(kind, className, text.isEmpty() ? QStringLiteral("-") : text)
        .arg(at.x())
        .arg(at.y());
}

ScreenControls ScreenControls::ask(DisplayedClient& client, double seconds)
{
    ScreenControls list;
    if (client.pid() <= 0) {
        list.came = WaitResult::ranOut(QStringLiteral("no client to ask for its controls"));
        return list;
    }
    // The mark comes before the signal, since the client may answer at once and a later mark could
    // miss the list.
    const qsizetype mark = client.logMark();
    ::kill(client.pid(), SIGUSR1);
    static const QString end = QStringLiteral("^debug nimb\\.ui: controls listed \\d+$");
    list.came = client.waitForLogAfter(mark, end, seconds);
    if (!list.came)
        return list;
    static const QRegularExpression controlLine(
        QStringLiteral("^debug nimb\\.ui: control (\\S+) (\\S+) at (-?\\d+),(-?\\d+) in (-?\\d+),(-?\\d+) (\\d+)x(\\d+) \"(.*)\"$"));
    static const QRegularExpression pageLine(QStringLiteral("^debug nimb\\.ui: shown (page|panel) (\\S+)$"));
    static const QRegularExpression endLine(end);
    const QStringList lines = client.log();
    // The list asked for is the last one written after the mark; other
    // threads' lines may come between its lines.
    for (qsizetype i = mark; i < lines.size(); ++i) {
        if (endLine.match(lines[i]).hasMatch()) {
            // A closing line with another one after it ends an older list, perhaps one asked for
            // by a call that stopped waiting. What was gathered so far is dropped, so controls of
            // two lists never mix.
            if (i + 1 < lines.size() && lines.mid(i + 1).indexOf(endLine) >= 0) {
                list.pages.clear();
                list.panels.clear();
                list.controls.clear();
                continue;
            }
            break;
        }
        if (const auto m = controlLine.match(lines[i]); m.hasMatch()) {
            ScreenControl c;
            c.kind = m.captured(1);
            c.className = m.captured(2);
            c.at = QPoint(m.captured(3).toInt(), m.captured(4).toInt());
            c.area = QRect(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).toInt(), m.captured(8).toInt());
            c.text = m.captured(9);
            list.controls.push_back(c);
        } else if (const auto p = pageLine.match(lines[i]); p.hasMatch()) {
            (p.captured(1) == QLatin1String("page") ? list.pages : list.panels).append(p.captured(2));
        }
    }
    return list;
}

QStringList ScreenControls::signature() const
{
    QStringList all;
    for (const QString& page : pages)
        all.append(QStringLiteral("page ") + page);
    for (const QString& panel : panels)
        all.append(QStringLiteral("panel ") + panel);
    // Sorting makes the order of the log irrelevant, and a page shown twice counts once.
    all.sort();
    all.removeDuplicates();
    return all;
}

} // namespace display
