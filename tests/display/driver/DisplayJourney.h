#pragma once
// The display journeys' driver: the real client program and the sample
// service, each a process of its own, the client shown on a virtual X
// display of its own and driven by real pointer and key events.
//
//     display::DisplayJourney journey("Upload");  // display, service, a fresh home
//     ASSERT_TRUE(journey.startClient());         // tablet-video-client on it
//     ASSERT_TRUE(journey.waitForAppeared("HomeViewController"));
//     journey.tap({830, 30});                      // in the client's screen points
//     journey.step("home");                        // the checks of every step
//
// Every step checks what a person would see go wrong: exactly one window
// of the client is mapped on the display (no stray top-level window of a
// web page or a native widget), and the client's log (its categories on)
// holds no failure since the last step that the step does not name as one
// the screen shows. Each step's picture of the screen goes to
// <NIMB_PICTURE_DIR>/<name>-<NN>-<step>.png.
//
// Waits are for conditions: a line in the client's log (the UI kit logs each
// page that appears, by its class), a request the service answered, or a
// picture of the screen. Each has a bound in real seconds.
#include "driver/DisplayedClient.h"
#include "driver/Program.h"
#include "driver/ScreenControls.h"
#include "driver/VirtualDisplay.h"

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <utility>

namespace display {

class DisplayJourney {
public:
    explicit DisplayJourney(const QString& name);
    ~DisplayJourney();
    DisplayJourney(const DisplayJourney&) = delete;
    DisplayJourney& operator=(const DisplayJourney&) = delete;

    // The service's address, "http://127.0.0.1:<port>".
    QString serviceUrl() const { return m_serviceUrl; }
    // Whether the display and the service run; error() says why not.
    bool ready() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    // Starts an input method on the display (driver/InputMethod.h), its
    // pinyin engine or another, for the clients started after it. False
    // (with a failure) when it did not come up.
    bool startInputMethod(const QString& engine = QLatin1String(InputMethod::kPinyin));
    // The input method's candidate window, once it shows: its geometry on
    // the display (whose points are the client's screen's); an empty
    // rectangle, with a failure, when it did not show within the bound.
    // And the wait until none shows.
    QRect waitForCandidateWindow(double seconds = 10);
    bool waitForNoCandidateWindow(double seconds = 10);
    // The input method's windows mapped now.
    std::vector<TopLevelWindow> inputMethodWindows() const { return m_client.inputMethodWindows(); }

    // Starts the client with these arguments (action addresses) and waits
    // until its window is mapped: in a fresh home, or after stopClient() in
    // the home of its last run, with a new log. `environment`: "NAME=value"
    // entries added to, or replacing, the journey's own.
    bool startClient(const QStringList& arguments = {}, const QStringList& environment = {});
    // The client's process id (0 before it started) and its home folder.
    long long clientPid() const { return m_client.pid(); }
    // The processes of the display server and of the service.
    long long displayPid() const { return m_client.displayPid(); }
    long long servicePid() const { return m_service.pid(); }
    QString clientHome() const { return m_dir.filePath(QStringLiteral("home")); }
    // Asks the client to end (SIGTERM) as at a log-out; true when it ended
    // by itself with status 0.
    bool stopClient();
    // Ends the sample service (SIGTERM) and starts a new process of it on
    // the same port and state folder, as a second ./run does; its requests
    // go on in the same log. The port is the journey's for its whole life
    // (a ReservedPort): nobody else takes it while the service is away.
    // False (with a failure) when it did not come back.
    bool restartService();
    // The same in two halves, for what the client meets while no service
    // answers: the service ended (SIGTERM; false, with a failure, when it
    // did not end by itself), then a new process of it on the same port.
    bool stopService();
    bool startServiceAgain();
    // The service's gate on video segments' answers (the sample service's
    // SegmentGate.h): held, a video that starts loads its playlist but shows
    // no picture until they are released. True once the service said so
    // (else a failure). The gate opens by itself a minute after the hold,
    // and when the service stops. The client gives up on a segment after 5 s
    // and asks again, logging each give-up as a failed request: a step taken
    // after a longer hold names those lines.
    bool holdVideoSegments();
    bool releaseVideoSegments();
    // A video segment's answer waits at the gate, within `seconds` (else a
    // failure): the player asked for the video's first picture.
    bool waitForHeldVideoSegment(double seconds = 20);
    // The journey's own sound server, which the client plays to.
    const testing_support::PrivateSoundServer& sound() const { return m_client.ownEnvironment().sound(); }

    // A new user's first minute: the update question answered "later"
    // (its picture a step), the home page, and the guidance hints over it
    // tapped away. False (with a failure) when one of them did not come.
    // `moving`: where a video may play meanwhile (a detail page opened by
    // an address plays its first episode), left out of the stillness waited for.
    bool passFirstLaunch(const QRect& moving = QRect());
    // A new user's start: startClient() in the fresh home, then
    // passFirstLaunch(). Or a returning user's, whose home holds the
    // channels a first run saved: that first run, a channel's tab chosen
    // (its list asked for once the channel pages are built from the saved
    // list), ended, and the client started again in the same home, on its
    // home page held still besides its carousel. `environment` as for
    // startClient(), for each start. False (with a failure) when a step of
    // it did not come.
    bool startAs(bool returning, const QStringList& environment = {});
    // The home page's focus carousel, which turns by itself.
    static QRect homeCarousel() { return QRect(0, 76, 1024, 340); }
    // On a detail page: a tap on the comment field brings the login panel,
    // where the sample account ("viewer@example.com") logs in. True once the
    // service answered the login and the comment composer came.
    bool logInAtTheCommentField();
    // Its first half: the tap on the comment field, and the login panel
    // shown and still, its passport field taking keys.
    bool openLoginAtTheCommentField();
    // On the login panel shown, its passport field taking keys: the sample
    // account's passport and password typed and 登录 tapped; true once the
    // service answered the login.
    bool fillLoginPanel();
    // On a detail page with an episode list, its episode playing inline:
    // the header's download button opens the download sheet, where the
    // lowest definition (标清) and the episodes numbered `episodes` (1 to
    // 10, in the sheet's first row) are chosen, its picture a step
    // "download-sheet". True (else false, with a failure) once the commit
    // button (立即缓存) counts them; commitDownloads() taps it.
    bool chooseDownloads(const QList<int>& episodes);
    // 立即缓存 tapped in the download sheet: true once the sheet closed.
    bool commitDownloads();
    // The download page from the tab bar (离线缓存): true once the first
    // album's tile shows its downloads finished and the page holds still.
    bool openFinishedDownloads(double seconds = 60);
    // Whether the download page's first album tile shows its downloads
    // finished: its poster unmasked, the sun on it bright.
    static bool downloadsFinishedShown(const QImage& screen);
    // On the download page: the first album's folder opened below its
    // tile, still, its picture a step "download-folder".
    bool openDownloadedFolder();
    // The tile of the folder's `index`th episode (0 first) tapped: true
    // once the full-screen player the download plays in appeared.
    bool playDownloadedEpisode(int index = 0);
    // After a tap on the personal centre's 反馈 row: the service asked for
    // the feedback page and the page drawn (its red 提交反馈 seen; a web
    // page not yet drawn can hold still for long on a busy machine), then
    // the screen still. `count`: the page's loads so far.
    bool waitForFeedbackPage(int count = 1);
    // The feedback page's text area (inside its border) and its red
    // 提交反馈 button.
    static QRect feedbackTextArea() { return QRect(245, 182, 740, 100); }
    static QPoint feedbackSendButton() { return QPoint(300, 372); }
    // A web page's engine can take many seconds to start and draw it on a
    // busy machine: a screen with a web page is waited for that long.
    static constexpr double kWebPageSeconds = 30;
    // Whether the page is dimmed (a hint or a panel over it): the header's
    // empty middle is light unless something lies over it.
    static bool headerDimmed(const QImage& screen);
    // Whether the home page's header bar shows undimmed (its red 空间
    // button, its light middle).
    static bool homeHeaderShown(const QImage& screen);
    // Whether the tab bar's More box shows open: its red 直播 icon.
    static bool liveEntryShown(const QImage& screen);
    // Whether the player's notice that a member's advert was skipped
    // (尊敬的会员，已为您跳过广告) shows in the middle of the screen: its
    // white text on its dark box.
    static bool skippedAdvertNoticeShown(const QImage& screen);
    // Where a detail page's inline player plays, with its control bar: the
    // area waitForStillBesides() leaves out while an episode plays there.
    static QRect detailPageVideo() { return DisplayedClient::detailPageVideo(); }
    // The address that opens the sample service's series album 2001 (its
    // detail page, first episode playing) when the client starts with it.
    static QString seriesDetailAddress()
    {
        return QStringLiteral("qumavideohd://qva://action.cmd?action=1.1&sid=2001&cid=2");
    }
    // How many pixels of the area are near black (text drawn there).
    static int darkPixels(const QImage& screen, const QRect& area);

    // --- input, in the client's screen points ---
    void tap(QPoint point);
    void drag(QPoint from, QPoint to, int steps = 12, int milliseconds = 300);
    // A drag whose finger stays down at its end, until release().
    void dragAndHold(QPoint from, QPoint to, int steps = 12, int milliseconds = 300);
    void release() { m_client.release(); }
    void type(const QString& text) { m_client.type(text); }
    void key(const char* keysymName) { m_client.key(keysymName); }
    // A key with Control held ("v" for a paste).
    void controlKey(const char* keysymName) { m_client.controlKey(keysymName); }
    // What the client copied last (Ctrl+C in a field), read from the
    // display's clipboard: the text a field holds, to the character.
    QString clipboardText() { return m_client.clipboardText(); }
    // Notches of a mouse wheel at a point, a key held (VirtualDisplay::wheel).
    void wheel(QPoint point, WheelTurn turn, int notches = 1, WheelKey key = WheelKey::None)
    {
        m_client.wheel(point, turn, notches, key);
    }
    // The client's window takes the keyboard's focus, or loses it (the
    // client then is no longer the active program).
    void focusClient(bool on) { m_client.focus(on); }

    // --- waits ---
    // A line of the client's log matching `pattern`, after the line the
    // last successful wait matched.
    bool waitForLog(const QString& pattern, double seconds = 20);
    // The page of that class appeared (the UI kit's "appeared <class>").
    bool waitForAppeared(const QString& controllerClass, double seconds = 20);
    // The same, looking at every line of the log so far: for a page opened
    // at the start (by an address), which may come before lines an earlier
    // wait has passed over, such as the update question's.
    bool waitForAppearedSinceStart(const QString& controllerClass, double seconds = 20);
    // A request the service answered whose line ("GET /path?query 200")
    // matches `pattern`, among all so far (`count` of them).
    bool waitForRequest(const QString& pattern, double seconds = 20, int count = 1);
    // A picture of the client's screen that satisfies `test`.
    bool waitForScreen(const std::function<bool(const QImage&)>& test, double seconds = 10);
    // The screen the same in two pictures `quietMs` apart (animations over),
    // besides what moves by itself on a clock (a field's blinking caret,
    // the status bar's clock: see SelfMovingParts). A screen that never
    // holds still (a video playing) fails the step.
    bool waitForStill(double seconds = 10, int quietMs = 400);
    // The same, for a screen where a video plays in `moving` (in screen
    // points): what changes there is not looked at.
    bool waitForStillBesides(const QRect& moving, double seconds = 10, int quietMs = 400);
    // Where the first picture of the screen that differs from `before`
    // besides the status bar's clock differs from it (the bounding
    // rectangle), within `seconds`; empty when none did.
    QRect nextChange(const QImage& before, double seconds);
    // Whether painting only the changed areas left nothing on the screen:
    // the screen held still (besides `moving`, where a video plays), then
    // painted whole by the client (started with NIMB_WHOLE_PAINT_ON_SIGNAL=1)
    // and held still again, shows the same outside `moving` and what moves
    // by itself (see waitForStill). Where it does not, a failure names the box of the pixels that
    // differ, and both pictures are kept as steps "<stepName>-before" and
    // "<stepName>-whole".
    bool noLeftovers(const QString& stepName, const QRect& moving = QRect());
    // The screen as it held still (besides `moving`), to compare with later
    // (a null picture, with a failure, when it did not hold still).
    struct ShownScreen {
        QImage picture;
        qsizetype selfMovingMark = 0;
    };
    ShownScreen shownScreen(const QRect& moving = QRect());
    // Whether the screen, once still again, shows what `before` showed,
    // outside `moving` and what moved by itself since; where it does not, a
    // failure names the box of the pixels that differ, and both pictures
    // are kept as steps "<stepName>-before" and "<stepName>-again".
    bool showsAgain(const QString& stepName, const ShownScreen& before, const QRect& moving = QRect());
    // The client, started with NIMB_REST_ON_SIGNAL=1, rests at once as after
    // a minute untouched (DisplayedClient::rest); true once its log says so.
    bool rest();
    // Lets real time pass (for what only a clock decides, such as a video
    // playing on); prefer the waits above.
    void pass(double seconds);

    // The control the client lists (ScreenControls) with this text, front
    // first: where a tap reaches it and the part of it that shows. A
    // control without it, with a failure, when none shows.
    ScreenControl controlWithText(const QString& text);
    // The network tip's retry (重新再试), the same, with a failure where it
    // does not show whole above the tab bar.
    ScreenControl networkTipRetry();
    // A point in the lower fifth of a control, in the middle across.
    static QPoint lowerFifth(const ScreenControl& control);
    // Whether the network tip's retry still shows, without a failure where
    // it does not: a list the client loads again by itself once the
    // service answers may have come before the retry is tapped.
    bool networkTipRetryShows();

    // The client's screen now (its window's area of the display).
    QImage screen() const;
    // Where a part of the screen that moves by itself ("caret", "clock")
    // shows, as the client's log last told; empty when it does not show.
    QRect selfMovingPart(const QString& part) { return m_client.selfMoving().where(part); }
    // The service's answered requests so far whose line matches `pattern`.
    QStringList serviceRequests(const QString& pattern) const;
    // The client's log lines so far that match `pattern`.
    QStringList logLines(const QString& pattern) const;

    // The client on its display, for waits and input the journey does not
    // wrap (its log's marks, pictures marked with what moves by itself).
    DisplayedClient& client() { return m_client; }

    // The checks of a step (see above) and its picture. `shownFailures`:
    // patterns of failure lines that this step's screen shows the user.
    void step(const QString& stepName, const QStringList& shownFailures = {});
    // Every failure the client logged since the last check (or step) is one
    // the screen showed (a pattern of `shownFailures`); a step checks again.
    // For the failures of a page that asks again by itself while the
    // service is away, checked once the service is back.
    void checkLoggedFailures(const QStringList& shownFailures);
    // The client's mapped top-level windows (a step's first check).
    std::vector<TopLevelWindow> clientWindows() const;

private:
    // Starts the service program on the journey's port; an error text, empty when it listens.
    QString startService();
    // The service's answer about its segment gate to `method` ("GET", or
    // "POST" with `query`): its JSON object, empty when none came.
    QJsonObject segmentGate(const char* method, const char* query = "") const;
    // A wait's outcome, its failure reported as the test's.
    static bool reported(const WaitResult& result);
    // Whether two pictures of the screen agree outside `leftOut`; where they
    // do not, a failure ("the screen differs <differsFrom>") and both kept
    // as steps named with their suffixes.
    bool sameScreens(const QString& differsFrom, const QString& stepName, const std::pair<QImage, QString>& first,
                     const std::pair<QImage, QString>& second, const QRegion& leftOut);

    QString m_name;
    QString m_error;
    QTemporaryDir m_dir;
    // The client's files go into the journey's folder: made after it.
    DisplayedClient m_client;
    // The service's port, held for the journey's life.
    testing_support::ReservedPort m_servicePort{testing_support::ReservedPort::LocalTcp};
    Program m_service;
    QString m_serviceUrl;
    int m_serviceStarts = 0;
    int m_steps = 0;
    // Client log lines checked by step().
    int m_checkedLines = 0;
};

} // namespace display
