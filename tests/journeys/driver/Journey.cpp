/*
 * Runs the client inside the test's own process against a sample service and drives it with
 * simulated touches and keys on a virtual clock. The constructor settles the service address and
 * the clock, start() creates the client, and stop() takes it down so that another start can follow
 * in the same process. Time moves through waitUntil() and pass(), and the gestures end with a
 * short pass() so that their effects run. Peer starts the same program again as a second client,
 * which uses the first one's service and exchanges messages with it as files in a mailbox folder.
 */
#include "driver/Journey.h"

#include "driver/ApartRun.h"
#include "driver/FolderPeerDiscovery.h"

#include "Class/Controller/viewController/HomeViewController.h"
#include "Class/UserGuidance/UGOverlayView.h"
#include "ClientStartup.h"
#include "QViPadAppDelegate.h"
#include "SampleService.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/WirelessShare/WirelessShare/WirelessShareController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Services.h"
#include "platform/foundation/Shutdown.h"
#include "platform/media/MoviePlayer.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Testing.h"
#include "platform/ui/ViewController.h"
#include "support/ProcessReaper.h"
#include "support/ScreenPictures.h"
#include "support/Sockets.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>

#include <gtest/gtest.h>

extern char** environ;

namespace journeys {

namespace {

// The second client's process finds the first one's service and the mailbox here.
constexpr const char* kJourneyServiceVariable = "NIMB_JOURNEY_SERVICE_URL";
constexpr const char* kJourneyMailboxVariable = "NIMB_JOURNEY_MAILBOX";
// Where the platform clock starts, and how far a restart moves it on.
constexpr double kJourneyEpoch = 1700000000.0;
constexpr double kJourneyRestartGap = 60.0;
// The longest step the clock takes at once while waiting or passing time.
constexpr double kJourneyClockStep = 0.05;

// Handles the pending Qt events for about 5 ms at most, so that a steady flow of them cannot keep
// the caller from testing its condition or moving the clock.
void journeyServeLoop()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

// Members are destroyed in reverse order: the client would go before the home folder, and the port
// stays reserved until after the service is gone.
struct Journey::State {
    QString name;
    int pictures = 0;
    // The service's port, held for the journey's life: a restarted service
    // finds it free.
    testing_support::ReservedPort servicePort{testing_support::ReservedPort::LocalTcp};
    std::unique_ptr<sample::SampleService> service;
    // What users change on the service, kept as ./run keeps it: a fresh folder for each journey.
    QTemporaryDir serviceState;
    QString serviceUrl;
    QString previousServiceBase;
    testing_support::TemporaryHome home;
    std::unique_ptr<ClientStartup> client;
    QString nearbyFolder;
};

Journey::Journey(const QString& name) : d(std::make_unique<State>())
{
    d->name = name;
    const QString given = qEnvironmentVariable(kJourneyServiceVariable);
    // Without an address in the environment this process is the first client and runs the service
    // itself. A second client uses the address it was given, and its service pointer stays null.
    if (given.isEmpty()) {
        d->service = std::make_unique<sample::SampleService>();
        d->service->setStateFolder(d->serviceState.path().toStdString());
        if (d->servicePort.port() <= 0 || !d->service->start(d->servicePort.port()))
            ADD_FAILURE() << "the sample service did not start on its port " << d->servicePort.port();
        d->serviceUrl = QString::fromStdString(d->service->baseUrl());
    } else {
        d->serviceUrl = given;
    }
    auto& bundle = platform::Bundle::main();
    // The bundle is shared by the whole process, so the address found here is kept for the
    // destructor to put back.
    d->previousServiceBase = bundle.serviceBase();
    bundle.setServiceBase(d->serviceUrl);
    ConfigurationCenter::sharedCenter().load();
    platform::Scheduler::shared().useVirtualTime(kJourneyEpoch);
}

Journey::~Journey()
{
    // The client stops while its service still answers. Real time comes back last, because stop()
    // ends by switching the clock to virtual time again.
    if (isRunning())
        stop();
    if (d->service)
        d->service->stop();
    platform::Bundle::main().setServiceBase(d->previousServiceBase);
    platform::Scheduler::shared().useRealTime();
}

void Journey::start(const QStringList& arguments)
{
    if (isRunning())
        return;
    // The sample service on 127.0.0.1 is reachable whatever the machine's
    // interfaces say; a journey that goes offline says so itself.
    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
    // Video frames are drawn, so that the pictures show what plays; sound is
    // wanted as on a device (a machine without a sound device plays silently).
    platform::media::MoviePlayer::setOutputs({true, true});
    d->client = std::make_unique<ClientStartup>();
    d->client->setReadsSystemNetwork(false);
    d->client->start(arguments);
    if (!d->nearbyFolder.isEmpty()) {
        // The share's controller takes the discovery installed when it is
        // first asked for, once a page opens the share.
        if (WirelessShareController::existingInstance())
            ADD_FAILURE() << "the wireless share began before its discovery was installed";
        // Installed at each start, since the services of the run before went with its exit.
        platform::Services::root().install<platform::net::PeerDiscovery>(
            std::make_shared<FolderPeerDiscovery>(d->nearbyFolder));
    }
    pass(kJourneyClockStep);
}

void Journey::stop()
{
    if (!isRunning())
        return;
    auto& clock = platform::Scheduler::shared();
    // Read before the shutdown resets the clock, so that time never runs backwards for the next
    // client. A client stopped 30 s after the epoch leaves the clock at 1700000030, and restart()
    // then starts the next one at 1700000090.
    const double now = clock.now();
    d->client->stop();
    d->client.reset();
    // What a process that ended leaves behind: nothing. Work posted to the
    // main thread runs (it may still post to the loops), views let go of are
    // deleted, then the loops stop and every shared object is dropped.
    platform::mainthread::drain();
    // Objects given to deleteLater() can outlast plain processEvents() calls, so their deletion is
    // asked for explicitly. The second drain takes what their destructors posted to the main
    // thread.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::mainthread::drain();
    // The client's exit dropped its singletons and services itself: in the
    // program, what is still there now goes with the statics after main
    // returns, and a notification it posts then would use what is gone.
    QStringList postedLate;
    // Registered only now, so that what the client posts while it stops is not counted. The
    // callback refers to postedLate, which is declared before the token and so outlives it.
    platform::ObserverToken late = platform::NotificationCenter::defaultCenter().addObserver(
        QString(), nullptr, [&postedLate](const platform::Notification& note) { postedLate << note.name; });
    platform::shutdown::runAll();
    late.reset();
    if (!postedLate.isEmpty())
        ADD_FAILURE() << "posted after the client's exit was over: " << postedLate.join(u", ").toStdString();
    platform::ui::Application::shared().resetForTesting();
    // The shutdown order puts the clock back to real time.
    clock.useVirtualTime(now);
}

void Journey::restart()
{
    stop();
    // The gap passes while no client runs, so the new one finds the later time at its start. The
    // arguments of the first start are not handed on.
    platform::Scheduler::shared().advance(kJourneyRestartGap);
    start();
}

void Journey::findNearbyClientsThrough(const QString& folder)
{
    // Only start() reads the folder, so this has to be called before it; a client already running
    // is not affected.
    d->nearbyFolder = folder;
}

bool Journey::isRunning() const
{
    return d->client != nullptr;
}

QViPadAppDelegate& Journey::app() const
{
    // The client must be running: the delegate belongs to it, and a reference kept across stop()
    // or restart() is no longer valid.
    Q_ASSERT(isRunning());
    return *d->client->delegate();
}

void Journey::restartService()
{
    if (!d->service) {
        ADD_FAILURE() << "the service is another process's";
        return;
    }
    const int port = d->servicePort.port();
    d->service->stop();
    // The new service gets the same port and state folder, so the address the client holds stays
    // good and what was stored there is found again. A pointer taken from service() before this
    // call is dead afterwards.
    d->service = std::make_unique<sample::SampleService>();
    d->service->setStateFolder(d->serviceState.path().toStdString());
    if (!d->service->start(port))
        ADD_FAILURE() << "the sample service did not start again on port " << port;
}

sample::SampleService* Journey::service() const
{
    // Null in a second client, where the service belongs to another process.
    return d->service.get();
}

QString Journey::serviceUrl() const
{
    return d->serviceUrl;
}

QString Journey::home() const
{
    return d->home.path();
}

// The limit counts real time, while the platform clock follows in small steps. A turn that took 3
// ms moves the clock by 0.003 s, but one that stalled for 400 ms moves it by 0.05 s only, so a
// busy machine does not make timers and animations jump. The condition is asked once more when the
// limit is over, so a result that came during the last turn still counts.
bool Journey::waitUntil(const std::function<bool()>& done, double limitSeconds)
{
    auto& clock = platform::Scheduler::shared();
    QElapsedTimer timer;
    timer.start();
    qint64 last = 0;
    while (!done()) {
        if (timer.elapsed() > qint64(limitSeconds * 1000))
            return done();
        journeyServeLoop();
        // Leaves the processor to other threads and processes for a moment, instead of spinning
        // until the condition holds.
        QThread::usleep(500);
        const qint64 now = timer.elapsed();
        if (clock.isVirtual() && now > last)
            clock.advance(std::min(double(now - last) / 1000.0, kJourneyClockStep));
        last = now;
    }
    return true;
}

// On the virtual clock this takes no real waiting: pass(0.12) advances by 0.05, 0.05 and 0.02 and
// handles events before each step. Work in other threads or processes therefore gets no fixed time
// here; waitUntil() is the one to wait for that.
void Journey::pass(double seconds)
{
    auto& clock = platform::Scheduler::shared();
    for (double left = seconds; left > 0; left -= kJourneyClockStep) {
        journeyServeLoop();
        const double step = std::min(left, kJourneyClockStep);
        if (clock.isVirtual())
            clock.advance(step);
        else
            QThread::usleep(static_cast<unsigned long>(step * 1e6));
    }
    // Handles what the last step of the clock posted.
    journeyServeLoop();
}

std::vector<platform::ui::View*> Journey::shownViews() const
{
    std::vector<platform::ui::View*> out;
    for (platform::ui::View* v : platform::ui::uitest::allViews())
        if (platform::ui::uitest::isShown(v))
            out.push_back(v);
    return out;
}

std::vector<platform::ui::ViewController*> Journey::shownPages() const
{
    std::vector<platform::ui::ViewController*> out;
    // A controller is listed once, at the place of its first shown view.
    for (platform::ui::View* v : shownViews())
        if (platform::ui::ViewController* c = v->viewController(); c && std::find(out.begin(), out.end(), c) == out.end())
            out.push_back(c);
    return out;
}

platform::ui::View* Journey::findText(const QString& text) const
{
    return platform::ui::uitest::findViewWithText(text);
}

platform::ui::View* Journey::waitForText(const QString& text, double limitSeconds)
{
    platform::ui::View* found = nullptr;
    waitUntil([&] { return (found = findText(text)) != nullptr; }, limitSeconds);
    return found;
}

bool Journey::tap(platform::ui::View* view, std::optional<platform::ui::Point> local)
{
    // A touch that could not be made returns false and lets no time pass. After a successful one
    // the view may be gone, because the step below already runs what the tap set off.
    if (!platform::ui::uitest::tap(view, local))
        return false;
    pass(kJourneyClockStep);
    return true;
}

bool Journey::waitUntilReachable(platform::ui::View* view, double limitSeconds)
{
    namespace uitest = platform::ui::uitest;
    const auto& clock = platform::Scheduler::shared();
    // The view may be deleted while the events run; the guarded pointer turns null then, instead
    // of dangling.
    const QPointer<platform::ui::View> target = view;
    std::optional<platform::ui::Point> last;
    double lastTime = 0;
    QPointer<platform::ui::View> hit;
    // The whole chain of superviews is walked, since a list further out can carry the view along
    // as well.
    const auto moving = [](const platform::ui::View* v) {
        for (; v; v = v->superview())
            if (auto* list = qobject_cast<const platform::ui::ScrollView*>(v))
                if (list->isTracking() || list->isDragging() || list->isDecelerating())
                    return true;
        return false;
    };
    // The first look can only store a place, so at least two are needed. A view seen at y 400, 380
    // and 380 counts as reached at the third look, if the clock moved between the last two.
    // Something lying over it makes the hit another view and keeps the wait going.
    const auto reached = [&] {
        if (!target || !uitest::isShown(target))
            return false;
        const platform::ui::Point at = uitest::screenPointOf(target);
        hit = uitest::viewAt(at);
        // In the same place after the clock moved on: nothing carries it.
        const bool still = last && *last == at && clock.now() > lastTime && !moving(target);
        last = at;
        lastTime = clock.now();
        return still && hit && (hit == target || hit->isDescendantOfView(target));
    };
    if (waitUntil(reached, limitSeconds))
        return true;
    // The place and the hit are those of the last look, so the message names what lay in the way.
    ADD_FAILURE() << "a finger does not reach " << (target ? target->metaObject()->className() : "a view that went")
                  << ": at " << (last ? last->x : -1) << "," << (last ? last->y : -1) << " it reaches "
                  << (hit ? hit->metaObject()->className() : "nothing");
    return false;
}

bool Journey::tapText(const QString& text, double limitSeconds)
{
    // The text is a control's own or its title label's.
    const auto isOn = [](platform::ui::View* view) {
        // Only the view and its direct superview are asked. Text with no control at either place
        // counts as tappable.
        for (platform::ui::View* v : {view, view->superview()})
            if (auto* control = qobject_cast<platform::ui::Control*>(v))
                return control->isEnabled();
        return true;
    };
    platform::ui::View* view = nullptr;
    waitUntil([&] { return (view = findText(text)) != nullptr && isOn(view); }, limitSeconds);
    // Tested again because the wait may have ended at its limit with the text found but its
    // control still disabled.
    return view && isOn(view) && tap(view);
}

void Journey::drag(platform::ui::View* view, platform::ui::Point delta)
{
    platform::ui::uitest::drag(platform::ui::uitest::screenPointOf(view), delta);
    pass(kJourneyClockStep);
}

void Journey::dragScrollView(platform::ui::ScrollView* scrollView, platform::ui::Point offsetDelta)
{
    // Only one clock step follows, so the list may still be rolling on return;
    // waitUntilReachable() is there for a tap on what it holds.
    platform::ui::uitest::dragScrollView(scrollView, offsetDelta);
    pass(kJourneyClockStep);
}

// Printable ASCII goes in as single key presses, and the rest is collected and committed as input
// method text. "a假日b" gives the key a, one commit of 假日 and the key b. The two halves of a
// character beyond 16 bits are both collected, so they stay together.
void Journey::type(const QString& text)
{
    QWidget* surface = platform::ui::Screen::mainScreen()->surface();
    QString composed;
    const auto commit = [&] {
        if (composed.isEmpty())
            return;
        QInputMethodEvent event;
        event.setCommitString(composed);
        QCoreApplication::sendEvent(surface, &event);
        composed.clear();
    };
    for (const QChar c : text) {
        if (c.unicode() < 0x80 && c.isPrint()) {
            // What was composed goes in before the key, or the text would arrive out of order.
            commit();
            // Qt numbers its letter keys by the capital letters, so the code is taken from the
            // upper case while the event's text keeps the character as typed.
            QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(surface, &press);
            QKeyEvent release(QEvent::KeyRelease, c.toUpper().unicode(), Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(surface, &release);
            pass(kJourneyClockStep);
        } else {
            // An input method hands over what was composed, a word at a time.
            composed += c;
        }
    }
    commit();
    pass(kJourneyClockStep);
}

void Journey::pressReturn()
{
    QWidget* surface = platform::ui::Screen::mainScreen()->surface();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &press);
    pass(kJourneyClockStep);
}

bool Journey::answerUpdateLater()
{
    // The failure is recorded here, so a caller may ignore the result. The half second afterwards
    // gives the question time to leave the screen.
    const bool answered = tapText(QStringLiteral("3天内不再提醒"), 20);
    if (!answered)
        ADD_FAILURE() << "no update question";
    pass(0.5);
    return answered;
}

// Closing one hint may bring up the next, so each tap is followed by a new look. A return without
// failure needs a look that finds none, which leaves room for nine taps in the ten rounds.
void Journey::readHints()
{
    for (int taps = 0; taps < 10; ++taps) {
        auto* hint = find<UGOverlayView>();
        if (!hint)
            return;
        tap(hint);
        pass(1.0);
    }
    ADD_FAILURE() << "a hint stays over the page";
}

// For a launch that shows both the update question and the guidance; without either it records a
// failure and returns null. A launch that shows neither has to wait for the page itself, as a
// restarted client does.
HomeViewController* Journey::passFirstLaunch()
{
    if (!answerUpdateLater())
        return nullptr;
    auto* home = waitForPage<HomeViewController>(20);
    if (!home) {
        ADD_FAILURE() << "no home page";
        return nullptr;
    }
    if (!waitFor<UGOverlayView>()) {
        ADD_FAILURE() << "no guidance over the home page";
        return nullptr;
    }
    readHints();
    // The launch picture lies over the pages for its five seconds.
    pass(6);
    return home;
}

void Journey::picture(const QString& step)
{
    if (qEnvironmentVariableIsEmpty("NIMB_PICTURE_DIR"))
        return;
    journeyServeLoop();
    // The number keeps the files in the order of the steps: the third picture of "Watch" at the
    // step "full-screen" is named Watch-03-full-screen.
    const QString name = QStringLiteral("%1-%2-%3").arg(d->name).arg(++d->pictures, 2, 10, QLatin1Char('0')).arg(step);
    if (testing_support::saveScreenPicture(name).isEmpty())
        ADD_FAILURE() << "could not write the picture " << name.toStdString();
}

// --- the second client ---

namespace {

QString journeyMailboxFile(const QString& mailbox, const char* direction, const QString& message)
{
    // The message becomes part of a file name, so it has to be fit for one: "ready" to the second
    // client is the file to-second-ready.
    return QDir(mailbox).filePath(QString::fromLatin1(direction) + message);
}

// Writes the message file in one step, so the reader never sees half of it.
void journeyWriteMessage(const QString& path, const QString& text)
{
    QFile file(path + QStringLiteral(".part"));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
        ADD_FAILURE() << "could not write " << path.toStdString();
        return;
    }
    file.close();
    // The rename stays within one folder and replaces an earlier message of the same name. Until
    // then has() and received() do not see the message, as they look for the name without .part.
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        ADD_FAILURE() << "could not write " << path.toStdString();
}

QString journeyReadMessage(const QString& path)
{
    QFile file(path);
    // A message that has not come and one without text both read as empty; has() and received()
    // tell them apart.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

constexpr const char* kToSecond = "to-second-";
constexpr const char* kFromSecond = "from-second-";

} // namespace

Peer::Peer(Journey& journey, const QString& testName) : m_journey(journey)
{
    // A mailbox of its own: a journey may have more than one second client.
    const QDir home(journey.home());
    m_mailbox = home.filePath(QStringLiteral("second-client-mailbox"));
    // The first mailbox has the plain name, the next ones end in -2, -3 and so on.
    for (int n = 2; QFileInfo::exists(m_mailbox); ++n)
        m_mailbox = home.filePath(QStringLiteral("second-client-mailbox-%1").arg(n));
    QDir().mkpath(m_mailbox);
    // This process's environment with the two variables set anew, and
    // without the mark of a process run apart: the second client runs apart
    // in an environment of its own (driver/ApartRun.h).
    const QByteArray service = QByteArray(kJourneyServiceVariable) + '=';
    const QByteArray mailbox = QByteArray(kJourneyMailboxVariable) + '=';
    const QByteArray apart = QByteArray(kJourneyApartVariable) + '=';
    // These byte arrays own the text that envp points into, so the list must be complete before
    // the pointers are taken and must live until the spawn.
    std::vector<QByteArray> storage;
    for (char** e = environ; *e; ++e) {
        const QByteArray entry(*e);
        if (!entry.startsWith(service) && !entry.startsWith(mailbox) && !entry.startsWith(apart))
            storage.push_back(entry);
    }
    storage.push_back(service + journey.serviceUrl().toUtf8());
    storage.push_back(mailbox + QFile::encodeName(m_mailbox));
    // It ends with this process however this one ends.
    storage.push_back(QByteArray::fromStdString(testing_support::ownProgramsMark()));
    std::vector<char*> envp;
    for (QByteArray& entry : storage)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
    std::string filter = "--gtest_filter=" + testName.toStdString();
    // Lets the second client's test be a disabled one, which an ordinary run of the program leaves
    // out.
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {program.data(), filter.data(), disabled.data(), nullptr};
    pid_t child = -1;
    if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        ADD_FAILURE() << "could not start the second client";
    else
        m_pid = child;
}

Peer::~Peer()
{
    if (m_pid <= 0)
        return;
    ::kill(pid_t(m_pid), SIGTERM);
    if (!finish(5)) {
        ::kill(pid_t(m_pid), SIGKILL);
        int status = 0;
        ::waitpid(pid_t(m_pid), &status, 0);
    }
}

void Peer::post(const QString& message, const QString& text)
{
    journeyWriteMessage(journeyMailboxFile(m_mailbox, kToSecond, message), text);
}

bool Peer::has(const QString& message) const
{
    return QFile::exists(journeyMailboxFile(m_mailbox, kFromSecond, message));
}

QString Peer::text(const QString& message) const
{
    return journeyReadMessage(journeyMailboxFile(m_mailbox, kFromSecond, message));
}

bool Peer::finish(double limitSeconds)
{
    if (m_pid > 0) {
        // The wait polls with WNOHANG and keeps the event loop and the clock going, so this client
        // goes on working while the second one finishes. A second client whose tests failed exits
        // with another status than 0, and the answer is false.
        m_journey.waitUntil([&] {
            int status = 0;
            if (::waitpid(pid_t(m_pid), &status, WNOHANG) != pid_t(m_pid))
                return false;
            m_status = status;
            m_pid = -1;
            return true;
        }, limitSeconds);
    }
    return m_pid <= 0 && WIFEXITED(m_status) && WEXITSTATUS(m_status) == 0;
}

// From here on the functions belong to the second client's side. They find the mailbox through the
// environment and use the directions the other way round: it reads to-second files and writes
// from-second ones.
bool Peer::isSecondClient()
{
    return !qEnvironmentVariableIsEmpty(kJourneyMailboxVariable);
}

bool Peer::received(const QString& message)
{
    return QFile::exists(journeyMailboxFile(qEnvironmentVariable(kJourneyMailboxVariable), kToSecond, message));
}

QString Peer::receivedText(const QString& message)
{
    return journeyReadMessage(journeyMailboxFile(qEnvironmentVariable(kJourneyMailboxVariable), kToSecond, message));
}

void Peer::reply(const QString& message, const QString& text)
{
    journeyWriteMessage(journeyMailboxFile(qEnvironmentVariable(kJourneyMailboxVariable), kFromSecond, message), text);
}

} // namespace journeys
