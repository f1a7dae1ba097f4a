/*
 * Drives one end-to-end run of the client: a temporary folder, a display, a sample service on a
 * local port and the client program, in that order of starting. The test sends taps, drags and
 * typed text, then waits on one of three sources: the client's log, the service's request log or
 * the pixels of the screen. Most failed waits are turned into test failures here, so a caller just
 * has to stop on false. A step saves a picture of the display and checks the mapped windows and
 * the log lines that came since the step before. Start-up errors are kept for ready() and error(),
 * and the destructor ends the client before the service.
 */
#include "driver/DisplayJourney.h"

#include "driver/ServiceExchange.h"
#include "support/Pictures.h"

#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <utility>

namespace display {

namespace {

// A line of the client's log that reports a failure: its type is put first
// (DisplayedClient starts it so).
bool displayIsFailureLine(const QString& line)
{
    // The trailing space is part of each prefix, so a line that merely begins with a longer word
    // such as "warnings" is not taken for a failure.
    return line.startsWith(QLatin1String("warning ")) || line.startsWith(QLatin1String("critical "))
        || line.startsWith(QLatin1String("fatal "));
}

// How many pixels of `area` (within the screen) pass `test`.
int displayPixelsWhere(const QImage& screen, const QRect& area, const std::function<bool(QRgb)>& test)
{
    // The predicate's bool adds 0 or 1 to the count.
    int count = 0;
    // Clipping first keeps pixel() within the image: an area wholly outside the screen gives an
    // empty rectangle and a count of 0. The loops run to bottom() and right() inclusive, because
    // for a QRect these are the last row and column inside it.
    const QRect inside = area & screen.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += test(screen.pixel(x, y));
    return count;
}

} // namespace

// The client is built from the folder's path, so m_dir has to be declared ahead of m_client in the
// class. Nothing is thrown on failure: the first problem is left in m_error and the later parts
// are not started. The display comes before the service, whose environment is taken from m_client.
DisplayJourney::DisplayJourney(const QString& name) : m_name(name), m_client(m_dir.path())
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    if (!m_client.startDisplay()) {
        m_error = m_client.error();
        return;
    }
    m_error = startService();
}

// Turns a failed wait into a non-fatal test failure with its reason and hands the outcome on as a
// bool, so that callers can chain waits with && and return at the first that fails.
bool DisplayJourney::reported(const WaitResult& result)
{
    if (!result)
        ADD_FAILURE() << result.failure().toStdString();
    return bool(result);
}

// Returns an empty string on success and the reason otherwise. Each start uses the same port,
// state folder and request log, so a service started again in mid-journey carries on at the
// address the client already has.
QString DisplayJourney::startService()
{
    const int port = m_servicePort.port();
    if (port <= 0)
        return QStringLiteral("no free port for the sample service");
    testing_support::ChildSetup service;
    // The counter gives each start an output file of its own (service-1.out, then service-2.out),
    // so the wait below cannot take an earlier start's "listening on" line for this one's.
    service.standardOutputFile = m_dir.filePath(QStringLiteral("service-%1.out").arg(++m_serviceStarts));
    service.errorsWithOutput = true;
    m_client.ownEnvironment().apply(service);
    if (!m_service.start(QStringLiteral(NIMB_SAMPLE_SERVICE_PROGRAM),
                         {QStringLiteral("--port"), QString::number(port), QStringLiteral("--state"),
                          m_dir.filePath(QStringLiteral("service-state")), QStringLiteral("--request-log"),
                          m_dir.filePath(QStringLiteral("requests.log"))},
                         service))
        return QStringLiteral("the sample service could not be started");
    static const QRegularExpression listening(QStringLiteral("^listening on (\\d+)$"));
    QString url;
    // The wait also ends when the service has exited, which saves sitting out the 20 seconds. That
    // is why the address is tested again afterwards: a true result alone does not mean that the
    // service listens.
    const bool listens = waitUntil([&] {
        for (const QString& line : completeLines(service.standardOutputFile))
            if (const auto match = listening.match(line); match.hasMatch())
                url = QStringLiteral("http://127.0.0.1:") + match.captured(1);
        return !url.isEmpty() || !m_service.running();
    }, 20);
    if (!listens || url.isEmpty())
        return QStringLiteral("the sample service did not listen (see %1)").arg(service.standardOutputFile);
    // A running client was given its service address at its own start, so a service on another
    // port would be out of its reach after a restart. A different port is therefore an error, not
    // a new address.
    const QString given = QStringLiteral("http://127.0.0.1:") + QString::number(port);
    if (url != given)
        return QStringLiteral("the sample service listens on %1, not on its port %2").arg(url, given);
    m_serviceUrl = url;
    return {};
}

// Taps the comment field while logged out and waits for the login panel. The video is left out of
// the stillness wait, since it may go on changing behind the panel.
bool DisplayJourney::openLoginAtTheCommentField()
{
    tap(QPoint(150, 390));
    // The login panel: light over the video, the page dimmed around it.
    const auto loginPanelShown = [](const QImage& s) {
        // Two bright points inside the panel and one darkened point on the page must hold
        // together, so a page that is merely light all over does not pass.
        return qGray(s.pixel(240, 120)) > 230 && qGray(s.pixel(700, 250)) > 230 && qGray(s.pixel(150, 650)) < 225;
    };
    return waitForScreen(loginPanelShown, 10) && waitForStillBesides(detailPageVideo());
}

bool DisplayJourney::logInAtTheCommentField()
{
    if (!openLoginAtTheCommentField() || !fillLoginPanel())
        return false;
    // The composer: white where the panel's fields were.
    return waitForScreen([](const QImage& s) { return s.pixel(500, 300) == qRgb(255, 255, 255); }, 10);
}

// The first text is typed without a tap, so the panel must open with the passport field holding
// the focus; the tap then moves to the second field. The trailing 200 in the pattern makes a
// refused login fail the wait.
bool DisplayJourney::fillLoginPanel()
{
    type(QStringLiteral("viewer@example.com"));
    tap(QPoint(508, 222));
    type(QStringLiteral("p&ss#w0rd=+%"));
    tap(QPoint(420, 308)); // 登录
    return waitForRequest(QStringLiteral("^GET /passport/login\\.json\\S* 200$"));
}

// Opens the download sheet, picks a definition and then taps the given episodes, leaving the sheet
// open for commitDownloads(). The definition comes first because it lays the buttons out anew.
// Episodes are numbered from 1 and must lie in the first row: episode 3 is tapped at x = 778 - 60
// * 7 = 358, episode 10 at 778.
bool DisplayJourney::chooseDownloads(const QList<int>& episodes)
{
    const QRect video = detailPageVideo();
    tap(QPoint(984, 46)); // the header's download button
    if (!waitForScreen([](const QImage& s) { return qGray(s.pixel(510, 512)) > 200; })) {
        ADD_FAILURE() << "the download sheet did not open";
        return false;
    }
    if (!waitForStillBesides(video))
        return false;
    // A definition chosen lays the episodes out anew.
    tap(QPoint(394, 247)); // 标清
    if (!waitForStillBesides(video))
        return false;
    // The first row's buttons, 60 points apart, the tenth at 778.
    for (const int episode : episodes)
        tap(QPoint(778 - 60 * (10 - episode), 299));
    // The commit button's red count.
    const auto counted = [](const QImage& s) {
        // The badge is looked for in a square of 24 by 24, 576 pixels; more than 40 clearly red
        // ones count as shown. This proves that something was chosen, not how many episodes were.
        return displayPixelsWhere(s, QRect(540, 500, 24, 24), [](QRgb p) {
            return qRed(p) > 150 && qGreen(p) < 100 && qBlue(p) < 100;
        }) > 40;
    };
    if (!waitForScreen(counted)) {
        ADD_FAILURE() << "the episodes were not chosen";
        return false;
    }
    if (!waitForStillBesides(video))
        return false;
    step(QStringLiteral("download-sheet"));
    return true;
}

// Needs the sheet that chooseDownloads() leaves open. The point probed next lies in the header,
// and its turning bright shows that the sheet's dimming has gone.
bool DisplayJourney::commitDownloads()
{
    tap(QPoint(510, 512)); // 立即缓存
    if (!waitForScreen([](const QImage& s) { return qGray(s.pixel(600, 45)) > 200; })) {
        ADD_FAILURE() << "the download sheet did not close";
        return false;
    }
    return true;
}

// Judges by a single pixel that turns nearly white; openFinishedDownloads() polls it until its
// time runs out.
bool DisplayJourney::downloadsFinishedShown(const QImage& screen)
{
    return qGray(screen.pixel(102, 191)) > 220;
}

// The time given covers the downloading itself, counted from when the downloads page has appeared,
// so a caller with held or large downloads must allow for them here.
bool DisplayJourney::openFinishedDownloads(double seconds)
{
    tap(QPoint(977, 740)); // 离线缓存
    if (!waitForAppeared(QStringLiteral("DownloadViewController")))
        return false;
    if (!waitForScreen(downloadsFinishedShown, seconds)) {
        ADD_FAILURE() << "the downloads did not finish";
        return false;
    }
    return waitForStill();
}

// Needs the finished downloads page, as openFinishedDownloads() leaves it, with the album's tile
// in the first place.
bool DisplayJourney::openDownloadedFolder()
{
    tap(QPoint(112, 228)); // the album's tile
    // The folder below the tile: the page above it dimmed, the first
    // episode's tile in it with its poster's orange sky and bright sun
    // (the page's plain background is light grey there while it is closed).
    const auto folderOpen = [](const QImage& s) {
        const QRgb sky = s.pixel(45, 415);
        return qGray(s.pixel(600, 200)) < 200 && qRed(sky) > 180 && qBlue(sky) < 80 && qGray(s.pixel(99, 436)) > 220;
    };
    if (!waitForScreen(folderOpen)) {
        ADD_FAILURE() << "the album's folder did not open";
        return false;
    }
    if (!waitForStill())
        return false;
    step(QStringLiteral("download-folder"));
    return true;
}

// The index counts from 0, unlike the episode numbers of chooseDownloads(): index 2 is tapped at x
// = 112 + 400 = 512. The folder must be open and at rest.
bool DisplayJourney::playDownloadedEpisode(int index)
{
    const QString presented = QStringLiteral("nimb\\.ui: appeared QMVideoPlayerViewController_iPad$");
    // The player may have appeared earlier in this log, so the lines are counted before the tap
    // and the wait asks for one more. The screen wait serves just as the polling loop here; its
    // picture is not looked at.
    const qsizetype before = logLines(presented).size();
    tap(QPoint(112 + 200 * index, 463)); // the episode's tile, 200 points apart
    if (!waitForScreen([&](const QImage&) { return logLines(presented).size() > before; }, 20)) {
        ADD_FAILURE() << "the downloaded episode's tile did not answer its tap";
        return false;
    }
    return true;
}

// The count is the total of page requests since the journey began, so a second visit needs 2. The
// request alone does not show that the page is drawn, hence the wait for the red send button and
// then for a longer quiet spell.
bool DisplayJourney::waitForFeedbackPage(int count)
{
    const auto sendButtonDrawn = [](const QImage& s) {
        const QRgb p = s.pixel(feedbackSendButton());
        return qRed(p) > 150 && qGreen(p) < 60 && qBlue(p) < 60;
    };
    return waitForRequest(QStringLiteral("^GET /mobile/feedback-ipad/index\\.shtml"), 20, count)
           && waitForScreen(sendButtonDrawn, kWebPageSeconds) && waitForStill(10, 800);
}

// The old service has to end first, since the new one takes the same port; if it does not end, no
// second one is started.
bool DisplayJourney::restartService()
{
    return stopService() && startServiceAgain();
}

bool DisplayJourney::stopService()
{
    if (m_service.stop(10000))
        return true;
    ADD_FAILURE() << "the sample service did not end by itself";
    return false;
}

bool DisplayJourney::startServiceAgain()
{
    const QString error = startService();
    if (!error.isEmpty())
        ADD_FAILURE() << error.toStdString();
    return error.isEmpty();
}

// The query is appended to the path as it stands, so it must bring its own "?" or be empty.
QJsonObject DisplayJourney::segmentGate(const char* method, const char* query) const
{
    return serviceExchange(m_serviceUrl, method, std::string("/sample/segment-gate") + query);
}

bool DisplayJourney::holdVideoSegments()
{
    // The service's answer is what counts, not the sending: a reply without "closed", such as an
    // empty object, reads as false and fails.
    const QJsonObject gate = segmentGate("POST", "?closed=1");
    if (gate.value(QLatin1String("closed")).toBool())
        return true;
    ADD_FAILURE() << "the service did not hold video segments";
    return false;
}

bool DisplayJourney::releaseVideoSegments()
{
    const QJsonObject gate = segmentGate("POST", "?closed=0");
    // Here a missing "closed" would also read as false and look like an open gate, so the key's
    // presence is tested first.
    if (gate.contains(QLatin1String("closed")) && !gate.value(QLatin1String("closed")).toBool())
        return true;
    ADD_FAILURE() << "the service did not release video segments";
    return false;
}

// Returns once at least one request is waiting at the gate, which needs holdVideoSegments()
// beforehand. A test can then act while the client is surely short of a segment.
bool DisplayJourney::waitForHeldVideoSegment(double seconds)
{
    const bool held = waitUntil([&] { return segmentGate("GET").value(QLatin1String("waiting")).toInt() > 0; }, seconds);
    if (!held)
        ADD_FAILURE() << "no video segment was held within " << seconds << " s";
    return held;
}

// Runs at the end of the test's scope, when its failures are known.
DisplayJourney::~DisplayJourney()
{
    // A failed journey keeps its logs (the client's, the service's requests).
    if (::testing::Test::HasFailure()) {
        // This must come before the members are destroyed, as the folder deletes itself with its
        // contents otherwise.
        m_dir.setAutoRemove(false);
        std::cerr << "the journey's logs are kept in " << m_dir.path().toStdString() << '\n';
    }
    m_client.stop(10000);
    m_service.stop(10000);
}

// The service address comes from the constructor's start, so a journey that is not ready starts
// nothing and returns false without adding a failure; the test is expected to have checked ready()
// already.
bool DisplayJourney::startClient(const QStringList& arguments, const QStringList& environment)
{
    if (!ready())
        return false;
    // A client started again writes a new log: its lines are checked from the first.
    m_checkedLines = 0;
    return reported(m_client.start(QStringLiteral(NIMB_CLIENT_PROGRAM), arguments, m_serviceUrl, environment));
}

bool DisplayJourney::startInputMethod(const QString& engine)
{
    return ready() && reported(m_client.startInputMethod(engine));
}

// Gives the geometry of the last window listed when several show. On a timeout the rectangle is
// empty and a failure is added, so a caller that goes on to tap in it should check it first.
QRect DisplayJourney::waitForCandidateWindow(double seconds)
{
    QRect shown;
    const bool came = waitUntil([&] {
        const auto windows = m_client.inputMethodWindows();
        if (!windows.empty())
            shown = windows.back().geometry;
        return !windows.empty();
    }, seconds);
    if (!came)
        ADD_FAILURE() << "the input method's candidate window did not show within " << seconds << " s";
    return shown;
}

bool DisplayJourney::waitForNoCandidateWindow(double seconds)
{
    const bool gone = waitUntil([&] { return m_client.inputMethodWindows().empty(); }, seconds);
    if (!gone)
        ADD_FAILURE() << "the input method's candidate window still shows after " << seconds << " s";
    return gone;
}

bool DisplayJourney::stopClient()
{
    return m_client.stop(20000);
}

std::vector<TopLevelWindow> DisplayJourney::clientWindows() const
{
    return m_client.windows();
}

// The step is taken from within the client's own first-launch handling, so the picture shows the
// alert before it is dismissed.
bool DisplayJourney::passFirstLaunch(const QRect& moving)
{
    return reported(m_client.passFirstLaunch(moving, [&] { step(QStringLiteral("update-alert")); }));
}

// A returning user is made by a whole first run: start, pass the first launch, wait until the
// channel list is in use, end the client and start it again. The second start skips
// passFirstLaunch() and waits for the home page directly.
bool DisplayJourney::startAs(bool returning, const QStringList& environment)
{
    if (!startClient({}, environment) || !passFirstLaunch())
        return false;
    if (!returning)
        return true;
    // The first run's channel refresh has saved its list once the channel
    // pages are built from it: the films channel's list is asked for.
    tap(QPoint(224, 740));
    if (!waitForRequest(QStringLiteral("^GET /search2/album\\.json\\S*[?&]cateCode=100&")))
        return false;
    if (!stopClient()) {
        ADD_FAILURE() << "the first run did not end by itself with status 0";
        return false;
    }
    if (!startClient({}, environment))
        return false;
    // The log line says that the page has appeared, the header test that it is drawn and not
    // dimmed, and the last wait that it has settled. The carousel is left out because it turns by
    // itself and could keep the page from ever being still.
    return waitForAppeared(QStringLiteral("HomeViewController"), 30) && waitForScreen(homeHeaderShown, 30)
        && waitForStillBesides(homeCarousel(), 10, 1500);
}

bool DisplayJourney::headerDimmed(const QImage& screen)
{
    return DisplayedClient::headerDimmed(screen);
}

bool DisplayJourney::skippedAdvertNoticeShown(const QImage& screen)
{
    // Counts the near-white pixels of the notice's text in columns 405 to 619 and rows 372 to 397.
    // Text alone could be any light page, so two points beside it must also be dark, as the
    // notice's own ground is.
    int text = 0;
    for (int y = 372; y < 398; ++y)
        for (int x = 405; x < 620; ++x) {
            const QRgb p = screen.pixel(x, y);
            text += qRed(p) > 220 && qGreen(p) > 220 && qBlue(p) > 220;
        }
    return text > 40 && qGray(screen.pixel(396, 362)) < 90 && qGray(screen.pixel(628, 408)) < 90;
}

// Looks for more than 100 strongly red pixels among the 756 of a 28 by 27 area; a count bears
// small shifts in drawing that a single probe would not.
bool DisplayJourney::liveEntryShown(const QImage& screen)
{
    return displayPixelsWhere(screen, QRect(786, 655, 28, 27), [](QRgb p) {
        return qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90;
    }) > 100;
}

bool DisplayJourney::homeHeaderShown(const QImage& screen)
{
    // A picture may be null while the client has no window yet, and probing it would be invalid,
    // so this test comes first.
    if (screen.isNull() || headerDimmed(screen))
        return false;
    const QColor button = screen.pixelColor(1010, 30);
    return button.red() > 180 && button.green() < 90 && button.blue() < 90;
}

// Dark means a grey value below 64 of 255; the part of the area outside the screen adds nothing.
int DisplayJourney::darkPixels(const QImage& screen, const QRect& area)
{
    return displayPixelsWhere(screen, area, [](QRgb p) { return qGray(p) < 64; });
}

void DisplayJourney::tap(QPoint point)
{
    m_client.tap(point);
}

void DisplayJourney::drag(QPoint from, QPoint to, int steps, int milliseconds)
{
    m_client.drag(from, to, steps, milliseconds);
}

void DisplayJourney::dragAndHold(QPoint from, QPoint to, int steps, int milliseconds)
{
    m_client.dragAndHold(from, to, steps, milliseconds);
}

QStringList DisplayJourney::logLines(const QString& pattern) const
{
    return m_client.log(pattern);
}

QStringList DisplayJourney::serviceRequests(const QString& pattern) const
{
    // Reads the whole log again at each call and leaves out a last line still being written. The
    // filter matches anywhere in a line, so patterns that must fit the start or the end carry ^ or
    // $.
    return completeLines(m_dir.filePath(QStringLiteral("requests.log"))).filter(QRegularExpression(pattern));
}

bool DisplayJourney::waitForLog(const QString& pattern, double seconds)
{
    return reported(m_client.waitForLog(pattern, seconds));
}

bool DisplayJourney::rest()
{
    return reported(m_client.rest());
}

// Counts from the journey's beginning, not from the call: a request made earlier satisfies the
// wait at once. To wait for a new one, take the number of matches first and pass it plus one, as
// logInOnTheAccountPage() does.
bool DisplayJourney::waitForRequest(const QString& pattern, double seconds, int count)
{
    const bool found = waitUntil([&] { return serviceRequests(pattern).size() >= count; }, seconds);
    if (!found)
        ADD_FAILURE() << (count == 1 ? std::string("no request") : std::to_string(count) + " requests") << " /"
                      << pattern.toStdString() << "/ within " << seconds << " s";
    return found;
}

bool DisplayJourney::waitForAppeared(const QString& controllerClass, double seconds)
{
    return reported(m_client.waitForAppeared(controllerClass, seconds));
}

bool DisplayJourney::waitForAppearedSinceStart(const QString& controllerClass, double seconds)
{
    return reported(m_client.waitForLogged(DisplayedClient::appearedPattern(controllerClass), seconds));
}

QImage DisplayJourney::screen() const
{
    return m_client.screen();
}

// Callers that probe the screen decide themselves whether its not coming fails the journey.
bool DisplayJourney::waitForScreen(const std::function<bool(const QImage&)>& test, double seconds)
{
    return bool(m_client.waitForScreen(test, seconds));
}

// The text must match exactly, and the first control with it wins. A miss lists the controls that
// do show, which usually tells whether the page or the wording is different, and returns a default
// control.
ScreenControl DisplayJourney::controlWithText(const QString& text)
{
    const ScreenControls now = ScreenControls::ask(m_client);
    if (!reported(now.came))
        return {};
    for (const ScreenControl& control : now.controls)
        if (control.text == text)
            return control;
    QStringList shown;
    for (const ScreenControl& control : now.controls)
        shown.append(control.describe());
    ADD_FAILURE() << "no control \"" << text.toStdString() << "\" shows among: " << shown.join(QStringLiteral("; ")).toStdString();
    return {};
}

// The two checks are non-fatal, so the control is returned even if it is cut off. A bottom of 711
// still passes, 712 does not.
ScreenControl DisplayJourney::networkTipRetry()
{
    // The tip's buttons are 48 points high; the tab bar begins at y 712.
    constexpr int kButtonHeight = 48;
    constexpr int kTabBarTop = 712;
    const ScreenControl retry = controlWithText(QStringLiteral("重新再试"));
    EXPECT_GE(retry.area.height(), kButtonHeight) << "the network tip's retry does not show whole";
    EXPECT_LT(retry.area.bottom(), kTabBarTop) << "the network tip's retry hangs below the page";
    return retry;
}

// Asks without judging: a missing retry is a plain false, and a failure is added just when the
// controls could not be read. Use networkTipRetry() where it has to be there.
bool DisplayJourney::networkTipRetryShows()
{
    const ScreenControls now = ScreenControls::ask(m_client);
    if (!reported(now.came))
        return false;
    return std::any_of(now.controls.begin(), now.controls.end(),
                       [](const ScreenControl& control) { return control.text == QStringLiteral("重新再试"); });
}

// A point near the lower edge, which shows whether the whole height of a control takes taps. With
// a height of 48 and a bottom of 711, the integer division gives 9 and the point lies at y = 702.
QPoint DisplayJourney::lowerFifth(const ScreenControl& control)
{
    return QPoint(control.area.center().x(), control.area.bottom() - control.area.height() / 5);
}

bool DisplayJourney::waitForStill(double seconds, int quietMs)
{
    return waitForStillBesides(QRect(), seconds, quietMs);
}

bool DisplayJourney::waitForStillBesides(const QRect& moving, double seconds, int quietMs)
{
    return reported(m_client.waitForStillBesides(moving, seconds, quietMs));
}

// Waits for the first look that differs from the picture given and returns the bounds of all that
// differs in it, the clock apart. Changes that come after that look are not included.
QRect DisplayJourney::nextChange(const QImage& before, double seconds)
{
    QRect changed;
    // No change within the time leaves `changed` empty: that is the answer.
    static_cast<void>(m_client.waitForScreen([&](const QImage& now) {
        // A screen of another size cannot be compared pixel by pixel, so it is passed over and the
        // wait goes on.
        if (now.size() != before.size())
            return false;
        // The clock's place, with room for a turn to a wider time.
        const QRect clock = m_client.selfMoving().where(QStringLiteral("clock")).adjusted(-8, -2, 8, 2);
        for (int y = 0; y < now.height(); ++y)
            for (int x = 0; x < now.width(); ++x)
                if (now.pixel(x, y) != before.pixel(x, y) && !clock.contains(x, y))
                    changed |= QRect(x, y, 1, 1);
        return !changed.isEmpty();
    }, seconds));
    return changed;
}

// Finds pixels that partial repaints left stale: the settled screen is compared with the same
// screen after a forced paint of the whole. The page must not change for any other reason in
// between, apart from the moving area given.
bool DisplayJourney::noLeftovers(const QString& stepName, const QRect& moving)
{
    if (!waitForStillBesides(moving))
        return false;
    // Marked before the first picture, so that what moves by itself between the two pictures is
    // left out of the comparison.
    const qsizetype selfMoving = m_client.selfMoving().mark();
    const QImage before = screen();
    if (!reported(m_client.paintWhole()) || !waitForStillBesides(moving))
        return false;
    return sameScreens(QStringLiteral("from its whole paint"), stepName, {before, QStringLiteral("-before")},
                       {screen(), QStringLiteral("-whole")}, m_client.selfMoving().since(selfMoving) + moving);
}

// Compares the present screen with one kept earlier by shownScreen(), for instance after leaving a
// page and coming back to it.
bool DisplayJourney::showsAgain(const QString& stepName, const ShownScreen& before, const QRect& moving)
{
    if (!waitForStillBesides(moving))
        return false;
    return sameScreens(QStringLiteral("from what it showed before"), stepName, {before.picture, QStringLiteral("-before")},
                       {screen(), QStringLiteral("-again")}, m_client.selfMoving().since(before.selfMovingMark) + moving);
}

// If the screen does not settle, the picture is null. A later showsAgain() then fails on the
// differing sizes instead of comparing with a half-drawn screen.
DisplayJourney::ShownScreen DisplayJourney::shownScreen(const QRect& moving)
{
    const bool still = waitForStillBesides(moving);
    return {still ? screen() : QImage(), m_client.selfMoving().mark()};
}

bool DisplayJourney::sameScreens(const QString& differsFrom, const QString& stepName,
                                 const std::pair<QImage, QString>& first, const std::pair<QImage, QString>& second,
                                 const QRegion& leftOut)
{
    // Besides what moves by itself (a caret's blink, the clock) and what
    // the caller leaves out.
    const QImage& a = first.first;
    const QImage& b = second.first;
    // Grows to the bounds of all differing pixels, so two far-apart spots are reported as one
    // large rectangle. With differing sizes it starts as the larger extent: a null picture against
    // one of 1024 by 768 reports the whole 1024 by 768.
    QRect differing;
    if (a.size() != b.size())
        differing = QRect(QPoint(0, 0), a.size().expandedTo(b.size()));
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && !leftOut.contains(QPoint(x, y)))
                differing |= QRect(x, y, 1, 1);
    if (differing.isEmpty())
        return true;
    ADD_FAILURE() << "at " << stepName.toStdString() << " the screen differs " << differsFrom.toStdString() << " in "
                  << differing.x() << ',' << differing.y() << ' ' << differing.width() << 'x' << differing.height();
    // Both pictures are saved for comparing by eye, and each takes a step number of its own: after
    // step 4 they are numbered 05 and 06, and the next step is 07.
    for (const auto* shown : {&first, &second}) {
        const QString name = QStringLiteral("%1-%2-%3%4")
                                 .arg(m_name)
                                 .arg(++m_steps, 2, 10, QLatin1Char('0'))
                                 .arg(stepName, shown->second);
        testing_support::savePicture(name, [&](const QString& path) { return shown->first.save(path, "PNG"); });
    }
    return false;
}

// Blocks the test for the full time, 1.5 giving 1500 ms, and checks nothing; it suits cases where
// time itself has to go by.
void DisplayJourney::pass(double seconds)
{
    QThread::msleep(static_cast<unsigned long>(seconds * 1000));
}

// Records and checks the present moment; it does not wait, so the caller settles the screen first.
// The checks are non-fatal, and one step can report several faults at once.
void DisplayJourney::step(const QString& stepName, const QStringList& shownFailures)
{
    // Adds the step's name to each failure raised until this method returns, including those from
    // the log check at its end.
    SCOPED_TRACE(stepName.toStdString());
    ++m_steps;
    // The whole display is pictured rather than the client's window, so that a stray window is
    // seen in the picture too.
    const QImage whole = m_client.wholeDisplay();
    const QString pictureName = QStringLiteral("%1-%2-%3").arg(m_name).arg(m_steps, 2, 10, QLatin1Char('0')).arg(stepName);
    if (testing_support::savePicture(pictureName, [&](const QString& path) { return whole.save(path, "PNG"); })
            .isEmpty())
        ADD_FAILURE() << "could not write the picture " << pictureName.toStdString();

    // One window: the client's screen. Anything else mapped on the display,
    // but for the input method's candidate window, is a widget shown
    // outside the window's tree.
    auto all = m_client.allWindows();
    const auto own = clientWindows();
    const auto inputMethod = m_client.inputMethodWindows();
    // Windows are matched by id, as the input method's window may share its place or name with
    // another.
    std::erase_if(all, [&](const TopLevelWindow& w) {
        return std::any_of(inputMethod.begin(), inputMethod.end(),
                           [&](const TopLevelWindow& its) { return its.id == w.id; });
    });
    EXPECT_TRUE(m_client.running()) << "the client ended: status " << m_client.exitStatus() << ", signal "
                                    << m_client.endingSignal();
    EXPECT_EQ(own.size(), 1u) << "client windows mapped at step " << stepName.toStdString();
    // With two windows left, both are listed, the expected one included, since which of them is
    // the stray cannot be told from the count.
    if (all.size() != 1)
        for (const TopLevelWindow& w : all)
            ADD_FAILURE() << "mapped window " << w.id << " (" << w.name.toStdString() << ", pid " << w.pid << ") at "
                          << w.geometry.x() << ',' << w.geometry.y() << ' ' << w.geometry.width() << 'x'
                          << w.geometry.height();

    checkLoggedFailures(shownFailures);
}

// Each failure line in the client's log must match one of the patterns given for this step, which
// stand for failures that the screen tells the user about. Anything else fails the test.
void DisplayJourney::checkLoggedFailures(const QStringList& shownFailures)
{
    const QStringList lines = m_client.log();
    QList<QRegularExpression> shown;
    for (const QString& pattern : shownFailures)
        shown.append(QRegularExpression(pattern));
    // Starts where the last check ended: with 40 lines checked and 55 now in the log, indices 40
    // to 54 are looked at. A pattern therefore has to be given at the first step after its line
    // was logged.
    for (int i = m_checkedLines; i < lines.size(); ++i) {
        if (!displayIsFailureLine(lines[i]))
            continue;
        const bool isShown = std::any_of(shown.begin(), shown.end(),
                                         [&](const QRegularExpression& p) { return p.match(lines[i]).hasMatch(); });
        if (!isShown)
            ADD_FAILURE() << "a failure in the log that the screen does not show: " << lines[i].toStdString();
    }
    // Moves past the failures reported just now as well, so each is reported once and not again at
    // every later step.
    m_checkedLines = int(lines.size());
}

} // namespace display
