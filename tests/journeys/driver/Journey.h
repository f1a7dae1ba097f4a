#pragma once
// The journey driver: the whole client, started as the program starts it,
// driven through its screens as a person would, for the end-to-end tests.
//
//     journeys::Journey journey("Watch");   // the sample service, a fresh home
//     journey.start();                      // the client's real start-up
//     journey.tap(journey.waitForText(u"电影"_s));
//     journey.picture("films");             // <NIMB_PICTURE_DIR>/Watch-03-films.png
//     journey.restart();                    // stopped as at exit, started again in the same home
//
// What it sets up: the sample service on 127.0.0.1 (a free port, a fresh
// state folder), with the client's service base pointed at it; a temporary home (the application's
// folders); the platform clock made virtual; then, on start(), everything
// main() does between the application object and its event loop
// (ClientStartup: every real service installed, the application delegate,
// the launch). Qt runs on its offscreen platform (the tests' main sets it).
//
// Time: the clock is virtual, so nothing falls due unless the journey lets
// time pass. waitUntil() serves the main loop and moves the clock on with
// real time, so the parts that run in real time (the HTTP client's thread,
// the movie player) and the scheduler's timers keep in step; pass() jumps
// the clock forward (a loading page's seconds, a reminder's delay) in short
// steps, serving the loop between them. Every wait has a real-time bound.
//
// Touches go through the screen as a finger's do (platform/ui/Testing.h):
// a view covered by another is not reached, and tap() says whether the view
// was on screen at all.
//
// A restart keeps the home and the service: the client stops as at exit,
// then the program's loops and shared objects are reset as in a new process
// (platform::shutdown::runAll), and the client starts again. Only what the
// client wrote to its home survives, as on the device.
//
// A second client (Peer) is a second process: this test program run again
// for one of its disabled tests, with a home of its own, the same sample
// service and a mailbox folder for messages between the two; see Peer below.
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class HomeViewController;
class QViPadAppDelegate;

namespace sample {
class SampleService;
}

namespace platform::ui {
class ScrollView;
class View;
class ViewController;
} // namespace platform::ui

namespace journeys {

class Journey {
public:
    // `name` names the journey's pictures. Starts the sample service (or,
    // in a second client's process, uses the first one's) and makes the home.
    explicit Journey(const QString& name);
    // Stops the client if it runs, then the service.
    ~Journey();
    Journey(const Journey&) = delete;
    Journey& operator=(const Journey&) = delete;

    // --- the client ---
    // The client's start-up, as main() runs it; `arguments` as given to the
    // program (addresses among them are opened once the loop runs).
    void start(const QStringList& arguments = {});
    // Stops the client as at exit and resets the program's shared objects,
    // as a process that ended. The home stays.
    void stop();
    // stop(), a minute later on the clock, start() in the same home.
    void restart();
    bool isRunning() const;
    QViPadAppDelegate& app() const;
    // The sample service, its address ("http://127.0.0.1:<port>") and the home.
    sample::SampleService* service() const;
    // Stops the sample service and starts it again on the same port and its
    // state folder, as ./run's service started again: what it keeps there
    // comes back (its stores read again from the folder), the rest is new.
    void restartService();
    QString serviceUrl() const;
    QString home() const;

    // Clients of this journey find each other through `folder` (see
    // FolderPeerDiscovery.h), installed at every start in place of the
    // broadcast on the local network, which a test may not send.
    void findNearbyClientsThrough(const QString& folder);

    // --- time ---
    // Serves the main loop with the clock following real time until `done`
    // answers true; false when `limitSeconds` of real time went by first.
    bool waitUntil(const std::function<bool()>& done, double limitSeconds = 10);
    // Lets `seconds` pass on the platform clock, in steps of at most 0.05 s.
    void pass(double seconds);

    // --- finding views (every window of the screen, the front one first) ---
    // The first shown view of class T that `match` accepts (any when none given).
    template <class T>
    T* find(const std::function<bool(T*)>& match = {}) const
    {
        for (platform::ui::View* v : shownViews())
            if (auto* t = qobject_cast<T*>(v); t && (!match || match(t)))
                return t;
        return nullptr;
    }
    template <class T>
    T* waitFor(const std::function<bool(T*)>& match = {}, double limitSeconds = 10)
    {
        T* found = nullptr;
        waitUntil([&] { return (found = find<T>(match)) != nullptr; }, limitSeconds);
        return found;
    }
    // The page (view controller) of class T whose view is shown, the front one first.
    template <class T>
    T* page() const
    {
        for (platform::ui::ViewController* c : shownPages())
            if (auto* t = qobject_cast<T*>(c))
                return t;
        return nullptr;
    }
    template <class T>
    T* waitForPage(double limitSeconds = 10)
    {
        T* found = nullptr;
        waitUntil([&] { return (found = page<T>()) != nullptr; }, limitSeconds);
        return found;
    }
    // A shown view whose text (label, button title, text field) is `text`.
    platform::ui::View* findText(const QString& text) const;
    platform::ui::View* waitForText(const QString& text, double limitSeconds = 10);
    // The view of class T that holds a shown view with `text` (a poster by its title).
    template <class T>
    T* findHolding(const QString& text) const
    {
        for (platform::ui::View* v = findText(text); v; v = v->superview())
            if (auto* t = qobject_cast<T*>(v))
                return t;
        return nullptr;
    }

    // --- a finger ---
    // Taps the view (its centre, or a point of its own); false when it is not
    // on screen. The loop is served briefly afterwards.
    bool tap(platform::ui::View* view, std::optional<platform::ui::Point> local = std::nullopt);
    // Waits until a finger at the view's centre would land on it (or on a
    // view inside it), in the same place on two passes of the loop: the list
    // it lies in at rest, nothing over it. tap() alone only knows the view is
    // shown: a poster of a list still moving, or under a bar, is not reached.
    // False, with what the finger reaches recorded, when that did not come.
    bool waitUntilReachable(platform::ui::View* view, double limitSeconds = 10);
    // Finds the shown text and taps it once its control is on (an alert's
    // buttons come on at the end of its entrance); false when none is shown
    // and on within the limit.
    bool tapText(const QString& text, double limitSeconds = 10);
    // A finger put on the view (its centre) and moved by `delta` screen points.
    void drag(platform::ui::View* view, platform::ui::Point delta);
    // Drags inside the scroll view so that its content moves by `offsetDelta`
    // (positive y: towards its end); past its end the list is pulled.
    void dragScrollView(platform::ui::ScrollView* scrollView, platform::ui::Point offsetDelta);
    // Types into the first responder (tap the field first), one character
    // at a time, as keys or, beyond Latin-1, as an input method's text.
    void type(const QString& text);
    void pressReturn();

    // --- the first launch ---
    // The service's optional update put off ("3天内不再提醒"); false, with
    // the failure recorded, when the question did not come.
    bool answerUpdateLater();
    // One-time hints over the page read: each tap shows the next picture,
    // the tap after the last takes the hint away.
    void readHints();
    // From start() in a fresh home to the home page as a person gets there:
    // the update put off, the home page's guidance read, the launch picture's
    // seconds let by. The home page; null, with the failure recorded, when a
    // step did not come.
    HomeViewController* passFirstLaunch();

    // --- pictures ---
    // When NIMB_PICTURE_DIR is set: the screen as "<name>-<NN>-<step>.png"
    // there (NN counts the journey's pictures); else nothing.
    void picture(const QString& step);

private:
    std::vector<platform::ui::View*> shownViews() const;
    std::vector<platform::ui::ViewController*> shownPages() const;

    struct State;
    std::unique_ptr<State> d;
};

// A second client, in a process of its own: this test program run again for
// one of its tests (named "Suite.DISABLED_Name", so that it runs only when
// asked for), apart (its own home, bus, sound server and discovery port:
// driver/ApartRun.h), with the first client's sample service and a
// mailbox folder shared by both (each second client its own). In that process, Journey uses the service
// it is given instead of starting one; the two sides wait for each other's
// messages (files in the mailbox). The first side:
//
//     journeys::Peer peer(journey, "ShareJourney.DISABLED_Receiver");
//     peer.post("offer", id);                       // the second side waits for it
//     ASSERT_TRUE(journey.waitUntil([&] { return peer.has("played"); }, 60));
//     ASSERT_TRUE(peer.finish(30));                 // its test passed
//
// The second side (its test body):
//
//     if (!journeys::Peer::isSecondClient()) GTEST_SKIP();
//     journeys::Journey journey("Receiver");
//     journey.start();
//     ASSERT_TRUE(journey.waitUntil([] { return journeys::Peer::received("offer"); }, 60));
//     journeys::Peer::reply("played");
class Peer {
public:
    Peer(Journey& journey, const QString& testName);
    // Ends the second process when it still runs.
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // A message to the second client (its text in a file of the mailbox).
    void post(const QString& message, const QString& text = {});
    // Whether the second client sent `message`; its text.
    bool has(const QString& message) const;
    QString text(const QString& message) const;
    // Waits (serving the journey's loop) for the second process to end;
    // true when its test passed.
    bool finish(double limitSeconds);

    // --- in the second process ---
    static bool isSecondClient();
    static bool received(const QString& message);
    static QString receivedText(const QString& message);
    static void reply(const QString& message, const QString& text = {});

private:
    Journey& m_journey;
    QString m_mailbox;
    long long m_pid = -1;
    int m_status = -1;
};

} // namespace journeys
