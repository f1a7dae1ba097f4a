#include "ControlSweep.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>

namespace display {

namespace {

const QStringList kSweepEnvironment{QStringLiteral("NIMB_CONTROLS_ON_SIGNAL=1")};

// Requests the client sends by itself, whatever is tapped: statistics and
// the advert service's tracking. They tell nothing of a tap.
const QRegularExpression kSweepBackgroundRequest(
    QStringLiteral("/(stat|log|track|pingback|mobile/log|advert/track|ip)\\b|statistics|\\.(ts|m3u8|png|jpe?g|gif)$"));

// Titles of the buttons that close an alert or a panel without acting.
const QStringList kSweepClosingTitles{QStringLiteral("取消"), QStringLiteral("关闭"), QStringLiteral("返回"),
                                      QStringLiteral("知道了"), QStringLiteral("好的"), QStringLiteral("以后再说"),
                                      QStringLiteral("确定")};

QString sweepResultText(int result)
{
    static const char* const texts[] = {"acted", "inert", "no control", "DID NOTHING", "not reached", "swept elsewhere"};
    return QLatin1String(texts[result]);
}

bool sweepInsideAny(const std::vector<QRect>& areas, QPoint point)
{
    return std::any_of(areas.begin(), areas.end(), [&](const QRect& a) { return a.contains(point); });
}

// Where two pictures of the screen differ, besides what moves.
// Only within `within` when it is given.
QRect sweepChangedArea(const QImage& before, const QImage& now, const QRect& moving, const QRegion& selfMoving,
                       const QRect& within)
{
    if (before.size() != now.size())
        return now.rect();
    QRect changed;
    const QRect area = within.isEmpty() ? now.rect() : (within & now.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (now.pixel(x, y) != before.pixel(x, y) && !moving.contains(x, y) && !selfMoving.contains(QPoint(x, y)))
                changed |= QRect(x, y, 1, 1);
    return changed;
}

} // namespace

bool ControlSweep::start(const QStringList& arguments, const QRect& moving)
{
    m_arguments = arguments;
    m_startMoving = moving;
    return m_journey.startClient(arguments, kSweepEnvironment) && m_journey.passFirstLaunch(moving);
}

bool ControlSweep::restartOn(const SweptPage& page)
{
    m_journey.stopClient();
    if (!m_journey.startClient(m_arguments, kSweepEnvironment))
        return false;
    if (!m_journey.waitForAppeared(QStringLiteral("HomeViewController"), 30))
        return false;
    // The launch's loading page lies over it for its first seconds.
    if (!m_journey.waitForScreen(DisplayJourney::homeHeaderShown, 30))
        return false;
    if (!m_journey.waitForStillBesides(m_startMoving, 20))
        return false;
    if (!page.open())
        return false;
    // A new start loads its first pages in the background: the requests
    // it sends must not pass for a later tap's. Done when none came for a
    // second and a half (bounded: a page that keeps asking goes on anyway).
    DisplayedClient& client = m_journey.client();
    static const QRegularExpression request(QStringLiteral("^debug nimb\\.http: (?:GET|POST) (\\S+)"));
    const auto requestsSoFar = [&] {
        qsizetype count = 0;
        for (const QString& line : client.log())
            if (const auto r = request.match(line); r.hasMatch() && !kSweepBackgroundRequest.match(QUrl(r.captured(1)).path()).hasMatch())
                ++count;
        return count;
    };
    for (int quiet = 0; quiet < 13; ++quiet) {
        const qsizetype before = requestsSoFar();
        QThread::msleep(1500);
        if (requestsSoFar() == before)
            break;
    }
    return true;
}

QString ControlSweep::tapAndSee(const SweptPage& page, const ScreenControl& control, QString* takenBy)
{
    DisplayedClient& client = m_journey.client();
    const qsizetype mark = client.logMark();
    const DisplayedClient::MarkedScreen before = client.markedScreen();
    client.tap(control.at);
    // The tap came to the client: its line names who took it.
    if (!client.waitForLogAfter(mark, QStringLiteral("^debug nimb\\.ui: touch ended at "), 15)) {
        ADD_FAILURE() << "the tap on " << control.describe().toStdString() << " did not reach the client";
        return QStringLiteral("tap lost");
    }
    // What the tap starts shows within the still screen that follows, or
    // on the way there (a toast that comes and goes); a screen that does not
    // hold still has changed.
    QRect changedOnTheWay;
    bool still = false;
    {
        QElapsedTimer clock;
        clock.start();
        QImage last = client.screen();
        qint64 lastChange = 0;
        const bool inMoving = page.moving.contains(control.at);
        while (clock.elapsed() < 15000) {
            QThread::msleep(150);
            const QImage now = client.screen();
            const QRegion selfMoving = client.selfMoving().since(before.selfMoving);
            changedOnTheWay |= sweepChangedArea(before.picture, now, inMoving ? QRect() : page.moving, selfMoving,
                                                inMoving ? control.area : QRect());
            if (!sweepChangedArea(last, now, page.moving, selfMoving, QRect()).isEmpty()) {
                last = now;
                lastChange = clock.elapsed();
            } else if (clock.elapsed() - lastChange >= 500) {
                still = true;
                break;
            }
        }
    }
    const QStringList lines = client.log().mid(mark);
    static const QRegularExpression tapLine(
        QStringLiteral("^debug nimb\\.ui: touch ended at \\S+ on \\S+, taken by (\\S+)(?:, a (\\S+))?$"));
    static const QRegularExpression appeared(QStringLiteral("^debug nimb\\.ui: appeared (\\S+)$"));
    static const QRegularExpression alert(QStringLiteral("^debug nimb\\.ui: alert shown: (.*)$"));
    static const QRegularExpression toast(QStringLiteral("^debug nimb\\.utility: toast shown: (.*)$"));
    static const QRegularExpression request(QStringLiteral("^debug nimb\\.http: (?:GET|POST|PUT|DELETE|HEAD) (\\S+)"));
    static const QRegularExpression playing(QStringLiteral("^debug nimb\\.player: playing video (\\d+)"));
    static const QRegularExpression caret(QStringLiteral("^debug nimb\\.ui: caret moves by itself at "));
    QStringList outcomes;
    for (const QString& line : lines) {
        if (const auto m = tapLine.match(line); m.hasMatch() && takenBy->isEmpty())
            *takenBy = m.captured(2).isEmpty() ? m.captured(1) : m.captured(1) + QStringLiteral(", a ") + m.captured(2);
        else if (const auto a = appeared.match(line); a.hasMatch())
            outcomes.append(QStringLiteral("page ") + a.captured(1));
        else if (const auto b = alert.match(line); b.hasMatch())
            outcomes.append(QStringLiteral("alert ") + b.captured(1));
        else if (const auto t = toast.match(line); t.hasMatch())
            outcomes.append(QStringLiteral("toast ") + t.captured(1));
        else if (const auto r = request.match(line); r.hasMatch()) {
            const QString path = QUrl(r.captured(1)).path();
            if (!kSweepBackgroundRequest.match(path).hasMatch())
                outcomes.append(QStringLiteral("request ") + path);
        } else if (const auto p = playing.match(line); p.hasMatch())
            outcomes.append(QStringLiteral("plays ") + p.captured(1));
        else if (caret.match(line).hasMatch())
            outcomes.append(QStringLiteral("edits"));
    }
    outcomes.removeDuplicates();
    if (outcomes.isEmpty()) {
        if (!still)
            outcomes.append(QStringLiteral("screen moves"));
        // A control where the page moves by itself (a carousel's dots) is
        // seen in its own area: what moves there by itself turns seldom
        // enough within a tap's time.
        else if (const QRect changed = changedOnTheWay; !changed.isEmpty())
            outcomes.append(QStringLiteral("screen changed at %1,%2 %3x%4")
                                .arg(changed.x())
                                .arg(changed.y())
                                .arg(changed.width())
                                .arg(changed.height()));
    }
    // Long lists of requests say little more than their first ones.
    while (outcomes.size() > 3)
        outcomes.removeLast();
    return outcomes.join(QStringLiteral("; "));
}

QStringList ControlSweep::signatureOf(const SweptPage& page, const ScreenControls& controls)
{
    QStringList signature = controls.signature();
    if (!page.variablePages.isEmpty())
        signature.removeIf([&](const QString& entry) {
            return QRegularExpression(QStringLiteral("^page (") + page.variablePages + QStringLiteral(")$")).match(entry).hasMatch();
        });
    return signature;
}

bool ControlSweep::restore(const SweptPage& page, const ScreenControls& start, const ScreenControl& tapped)
{
    const QStringList wanted = signatureOf(page, start);
    const auto buttonsAdded = [&](const ScreenControls& now) {
        return std::count_if(now.controls.begin(), now.controls.end(), [&](const ScreenControl& c) {
            return c.kind != QLatin1String("view") && c.kind != QLatin1String("cell") && !page.moving.contains(c.at)
                && std::none_of(start.controls.begin(), start.controls.end(),
                                [&](const ScreenControl& s) { return s.sameAs(c); });
        });
    };
    if (page.ready && m_journey.client().running())
        page.ready();
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (!m_journey.client().running())
            return restartOn(page);
        const ScreenControls now = ScreenControls::ask(m_journey.client());
        if (!now.came)
            return restartOn(page);
        const bool samePages = signatureOf(page, now) == wanted;
        // The same pages show. A control that opened something of its own
        // over the page (a filter panel, a board) is tapped once more to
        // close it, before the page is judged: what it opened may change how
        // the page looks (a panel dims the controls it turns off).
        if (samePages && attempt == 0 && buttonsAdded(now) > 0
            && std::any_of(now.controls.begin(), now.controls.end(), [&](const ScreenControl& c) { return c.sameAs(tapped); })) {
            const auto again = std::find_if(now.controls.begin(), now.controls.end(),
                                            [&](const ScreenControl& c) { return c.sameAs(tapped); });
            m_journey.tap(again->at);
            (void)m_journey.client().waitForStillBesides(page.moving, 15, 400);
            continue;
        }
        if (samePages && page.showsItsStart && !page.showsItsStart())
            return restartOn(page);
        std::vector<ScreenControl> added;
        for (const ScreenControl& c : now.controls)
            if (std::none_of(start.controls.begin(), start.controls.end(), [&](const ScreenControl& s) { return s.sameAs(c); }))
                added.push_back(c);
        const auto closing = [&](const std::vector<ScreenControl>& among) {
            std::optional<QPoint> at;
            for (const QString& title : kSweepClosingTitles)
                for (const ScreenControl& c : among)
                    if (!at && c.text.trimmed() == title)
                        at = c.at;
            return at;
        };
        // The same pages, under a dialog, a menu or a catcher of touches of
        // the page's own (no alert, no panel) that covers the control just
        // tapped: its closing button, else a neutral tap beside it.
        const auto over = [&](const ScreenControl& c) {
            return c.kind != QLatin1String("view") && c.kind != QLatin1String("cell") && c.area.contains(tapped.at)
                && qint64(c.area.width()) * c.area.height() > qint64(tapped.area.width()) * tapped.area.height();
        };
        const auto catcher = std::find_if(added.begin(), added.end(), [&](const ScreenControl& c) {
            return c.kind == QLatin1String("tap") && over(c);
        });
        const bool covered = std::none_of(now.controls.begin(), now.controls.end(), [&](const ScreenControl& c) { return c.sameAs(tapped); })
            || std::any_of(added.begin(), added.end(), over);
        if (samePages && buttonsAdded(now) > 0 && covered) {
            // Still over it after three taps: a new start.
            if (attempt >= 3)
                return restartOn(page);
            // A catcher of touches around a menu or a field that edits closes it.
            m_journey.tap(closing(added).value_or(catcher != added.end() ? catcher->at : page.neutral));
            (void)m_journey.client().waitForStillBesides(page.moving, 15, 400);
            continue;
        }
        if (samePages)
            return bool(m_journey.client().waitForStillBesides(page.moving, 15, 400));
        std::cout << "bringing back " << page.name.toStdString() << " (" << attempt << "): "
                  << now.signature().join(QLatin1Char(',')).toStdString() << std::endl;
        std::optional<QPoint> tapAt;
        bool opened = false;
        switch (attempt) {
        case 0:
            // An alert's or a panel's closing button, the mildest first.
            tapAt = closing(added);
            break;
        case 1:
            // A page's back button, at the left of its header.
            for (const ScreenControl& c : now.controls)
                if (!tapAt && c.at.x() < 120 && c.at.y() < 80)
                    tapAt = c.at;
            break;
        case 2:
        case 5:
            opened = page.open();
            break;
        case 3:
            tapAt = page.neutral;
            break;
        case 4:
            // A closing button that was there at the start (an overlay's own).
            tapAt = closing(now.controls);
            break;
        default:
            return restartOn(page);
        }
        if (tapAt)
            m_journey.tap(*tapAt);
        if (tapAt || opened)
            (void)m_journey.client().waitForStillBesides(page.moving, 15, 400);
    }
    return restartOn(page);
}

void ControlSweep::sweep(const SweptPage& page)
{
    SCOPED_TRACE(page.name.toStdString());
    DisplayedClient& client = m_journey.client();
    if (!page.open() || !m_journey.waitForStillBesides(page.moving, 20)) {
        ADD_FAILURE() << "the page " << page.name.toStdString() << " did not open";
        return;
    }
    m_journey.step(page.name);
    ScreenControls start = ScreenControls::ask(client);
    if (!start.came) {
        ADD_FAILURE() << start.came.failure().toStdString();
        return;
    }
    const std::vector<ScreenControl> all = start.controls;
    const size_t firstRow = m_rows.size();
    ScreenControls now = start;
    // What came of a control, on its row; a control that fails fails the journey.
    const auto judge = [&](Row& row, const SweepTap& tap) {
        const SweepVerdict verdict = sweepVerdict(row.control, tap, page.inert, page.notReached);
        row.result = verdict.result;
        row.outcome = verdict.outcome;
        if (!verdict.failure.isEmpty())
            ADD_FAILURE() << page.name.toStdString() << ": " << verdict.failure.toStdString();
    };
    for (const ScreenControl& listed : all) {
        Row row;
        row.page = page.name;
        row.control = listed;
        const bool sweptBefore = std::any_of(m_rows.begin(), m_rows.end(), [&](const Row& r) {
            return r.page == page.name && r.control.sameAs(listed) && r.result != Result::Skipped && r.result != Result::NotReached;
        });
        if (sweptBefore || sweepInsideAny(page.sweptElsewhere, listed.at)) {
            row.result = Result::Skipped;
            m_rows.push_back(row);
            continue;
        }
        if (page.ready) {
            page.ready();
            now = ScreenControls::ask(client);
        }
        // Where it is now (a new start may have moved it a little; a list
        // loading again shows it once it is loaded).
        auto found = std::find_if(now.controls.begin(), now.controls.end(),
                                  [&](const ScreenControl& c) { return c.sameAs(listed); });
        if (found == now.controls.end() && client.waitForStillBesides(page.moving, 15, 400)) {
            now = ScreenControls::ask(client);
            found = std::find_if(now.controls.begin(), now.controls.end(),
                                 [&](const ScreenControl& c) { return c.sameAs(listed); });
        }
        if (found == now.controls.end()) {
            judge(row, SweepTap{false, {}, {}});
            m_rows.push_back(row);
            continue;
        }
        QString takenBy;
        QElapsedTimer clock;
        clock.start();
        ScreenControl target = *found;
        // A page control turns a page for a tap beside its chosen dot: at
        // its right end, else (the last page chosen) at its left end.
        const bool pageControl = target.className.contains(QLatin1String("PageControl"));
        if (pageControl)
            target.at = QPoint(target.area.right() - 3, target.area.center().y());
        row.outcome = tapAndSee(page, target, &takenBy);
        if (pageControl && row.outcome.isEmpty()) {
            target.at = QPoint(target.area.left() + 3, target.area.center().y());
            takenBy.clear();
            row.outcome = tapAndSee(page, target, &takenBy);
        }
        judge(row, SweepTap{true, row.outcome, takenBy});
        m_rows.push_back(row);
        if (row.result == Result::Acted) {
            if (!restore(page, start, target)) {
                ADD_FAILURE() << "the page " << page.name.toStdString() << " did not come back after "
                              << listed.describe().toStdString();
                return;
            }
            now = ScreenControls::ask(client);
        }
        m_rows.back().milliseconds = clock.elapsed();
    }
    // The page as a whole: one of its own controls at least acted.
    std::vector<SweepResult> results;
    for (size_t i = firstRow; i < m_rows.size(); ++i)
        results.push_back(m_rows[i].result);
    if (const QString failure = sweepPageFailure(results); !failure.isEmpty())
        ADD_FAILURE() << page.name.toStdString() << ": " << failure.toStdString();
}

void ControlSweep::printTable() const
{
    std::map<QString, std::map<int, int>> counts;
    QStringList pages;
    for (const Row& row : m_rows) {
        if (!pages.contains(row.page))
            pages.append(row.page);
        ++counts[row.page][int(row.result)];
        std::cout << row.page.toStdString() << " | " << row.control.kind.toStdString() << ' '
                  << row.control.className.toStdString() << " \"" << row.control.text.toStdString() << "\" at "
                  << row.control.at.x() << ',' << row.control.at.y() << " | " << sweepResultText(int(row.result)).toStdString()
                  << (row.outcome.isEmpty() ? "" : ": ") << row.outcome.toStdString() << " | "
                  << row.milliseconds << " ms\n";
    }
    for (const QString& page : pages) {
        std::cout << "page " << page.toStdString() << ':';
        for (const auto& [result, count] : counts[page])
            std::cout << ' ' << sweepResultText(result).toStdString() << ' ' << count;
        std::cout << '\n';
    }
    std::cout.flush();
}

} // namespace display
