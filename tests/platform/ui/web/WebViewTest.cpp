// The web view against pages of the sample service on 127.0.0.1, on the
// offscreen platform: loads, the delegate's say over every navigation,
// action addresses that never reach the network, time-outs, titles and the
// page's picture; a fixture's end stops the service before the list its
// request log writes to goes.
#include "../UiTestSupport.h"
#include "SampleService.h"
#include "platform/foundation/WebAddress.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Testing.h"
#include "platform/foundation/Services.h"
#include "platform/ui/web/WebFailureTip.h"
#include "platform/ui/web/WebView.h"
#include "support/LogCapture.h"
#include "support/Pictures.h"
#include "support/ScreenPictures.h"
#include "support/ScriptedHttpServer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

using namespace platform::ui;
using testing_support::runUntil;

namespace {

class WebViewRecorder : public WebViewDelegate {
public:
    bool webViewShouldStart(WebView*, const WebRequest& request, WebNavigationType type) override
    {
        asked.push_back({request.urlText(), type, request.mainFrame});
        return !refuse || !refuse(request.urlText());
    }
    void webViewDidStartLoad(WebView*) override { ++started; }
    void webViewDidFinishLoad(WebView*) override { ++finished; }
    void webViewDidFailLoad(WebView*, const QString& error) override { failures.push_back(error); }

    struct Asked {
        QString url;
        WebNavigationType type;
        bool mainFrame;
    };
    std::vector<Asked> asked;
    std::function<bool(const QString&)> refuse;
    int started = 0;
    int finished = 0;
    std::vector<QString> failures;

    bool askedFor(const QString& part) const
    {
        for (const Asked& a : asked)
            if (a.url.contains(part))
                return true;
        return false;
    }
};

class OpenedURLs : public ApplicationDelegate {
public:
    bool applicationOpenURL(Application*, const QString& url, const QString&, const QVariant&) override
    {
        delivered.push_back(url);
        return true;
    }
    std::vector<QString> delivered;
};

// Counts the pictures of the page the view takes.
class WebViewCountingPictures : public WebView {
public:
    using WebView::WebView;
    QImage pagePicture() const override
    {
        ++taken;
        return WebView::pagePicture();
    }
    mutable int taken = 0;
};

class WebViewTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(service.start());
        base = QString::fromStdString(service.baseUrl());
        counted = new WebViewCountingPictures(Rect(0, 0, 800, 500));
        web = counted;
        web->setDelegate(&recorder);
        window->addSubview(web);
    }
    void TearDown() override
    {
        web->removeFromSuperview();
        delete web;
        UiTest::TearDown();
        // A request still being answered (a slow page the view gave up on)
        // ends here, with its line in a request log that a derived fixture
        // keeps in its own members: those go before this class's service
        // would stop by itself.
        service.stop();
    }
    void load(const QString& path, double timeout = 10)
    {
        WebRequest request;
        request.url = QUrl(base + path);
        request.timeoutInterval = timeout;
        web->loadRequest(request);
    }
    bool waitForEnd(int ends = 1)
    {
        return runUntil([&] { return recorder.finished + int(recorder.failures.size()) >= ends; }, 15000);
    }
    void click(const QString& id)
    {
        web->evaluateJavaScript(QStringLiteral("document.getElementById('%1').click()").arg(id), {});
    }
    // The feedback page (a form of text fields) loaded, and the screen's
    // surface shown and pressed beside the page, holding Qt's focus as on a
    // real display: the surface, or null when either did not come.
    QWidget* feedbackPageShown();
    // The screen's surface shown and pressed beside the pages, holding Qt's
    // focus: the surface, or null when the focus did not come.
    QWidget* surfaceFocused();

    sample::SampleService service;
    QString base;
    WebView* web = nullptr;
    WebViewCountingPictures* counted = nullptr;
    WebViewRecorder recorder;
};

TEST_F(WebViewTest, LoadsAPageAsksFirstAndKnowsItsTitleAndHistory)
{
    load(QStringLiteral("/static/web/page.html"));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(recorder.finished, 1);
    EXPECT_GE(recorder.started, 1);
    ASSERT_FALSE(recorder.asked.empty());
    EXPECT_EQ(recorder.asked.front().url, base + QStringLiteral("/static/web/page.html"));
    EXPECT_EQ(web->url().toString(), base + QStringLiteral("/static/web/page.html"));
    EXPECT_EQ(web->title(), QStringLiteral("Sample activity"));
    QString title;
    web->documentTitle([&](const QString& t) { title = t; });
    ASSERT_TRUE(runUntil([&] { return !title.isEmpty(); }));
    EXPECT_EQ(title, QStringLiteral("Sample activity"));
    EXPECT_FALSE(web->canGoBack());

    // A link: asked as a link, then back and forward through the history.
    click(QStringLiteral("next"));
    ASSERT_TRUE(waitForEnd(2));
    EXPECT_EQ(recorder.asked.back().type, WebNavigationType::LinkClicked);
    EXPECT_EQ(web->title(), QStringLiteral("Second page"));
    EXPECT_TRUE(web->canGoBack());
    web->goBack();
    ASSERT_TRUE(waitForEnd(3));
    EXPECT_EQ(web->title(), QStringLiteral("Sample activity"));
    EXPECT_TRUE(web->canGoForward());

    // The view draws the page: its picture is the page's header colour at the top.
    ASSERT_TRUE(runUntil([&] {
        const QImage picture = web->snapshot();
        return !picture.isNull() && QColor(picture.pixel(10, 10)) == QColor(0xd6, 0x02, 0x01);
    }));
    const QImage page = web->snapshot();
    EXPECT_FALSE(testing_support::savePicture(QStringLiteral("web-view"), [&page](const QString& path) {
        return page.save(path, "PNG");
    }).isEmpty());
}

// What holds the engine's widget of a web view on the screen's surface,
// wherever it sits (offscreen, a plain widget the engine's fills).
QWidget* webViewEngineWidget()
{
    for (QWidget* w : QApplication::allWidgets())
        if (QLatin1String(w->metaObject()->className()) == QLatin1String("QWebEngineView"))
            return w->parentWidget();
    return nullptr;
}

// On a real display a widget without a parent is a window of its own, over
// everything: the page's engine is always a child of the screen's surface,
// over the view's place while the view shows, out of the surface's area
// (out of sight and reach) before it is in a window, while it is hidden and
// after it has left.
TEST_F(WebViewTest, ThePageIsNeverAWindowOfItsOwnAndShowsOnlyWhereTheViewShows)
{
    web->removeFromSuperview();
    delete web;
    counted = nullptr;
    web = new WebView(Rect(100, 50, 570, 400));
    web->setDelegate(&recorder);
    QWidget* surface = Screen::mainScreen()->surface();
    const auto engineOnlyIn = [&](const QRect& expected) {
        QWidget* engine = webViewEngineWidget();
        return engine && !engine->isWindow() && engine->parentWidget() == surface
            && (expected.isNull() ? !engine->geometry().intersects(surface->rect()) : engine->geometry() == expected);
    };
    const auto onlySurfacesAreWindows = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!w->isHidden() && w != Screen::mainScreen()->surface())
                return false;
        return true;
    };
    const QRect place = Screen::mainScreen()->surfaceRect(Rect(100, 50, 570, 400));

    load(QStringLiteral("/static/web/page.html"));
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(engineOnlyIn({})) << "before it is in a window";
    EXPECT_TRUE(onlySurfacesAreWindows());

    window->addSubview(web);
    EXPECT_TRUE(engineOnlyIn(place)) << "in the window";
    web->setHidden(true);
    time.advance(0.3);
    ASSERT_TRUE(runUntil([&] { return engineOnlyIn({}); })) << "hidden";
    web->setHidden(false);
    ASSERT_TRUE(runUntil([&] { return engineOnlyIn(place); })) << "shown again";
    web->removeFromSuperview();
    EXPECT_TRUE(engineOnlyIn({})) << "after it left";
    EXPECT_TRUE(onlySurfacesAreWindows());
}

// The engine's widget draws above all the surface paints: where the screen
// draws over the page (a view laid on it, an alert with its dimming) the
// widget is masked out, and covered whole it waits out of sight, so what
// lies over the page shows and takes the touches there. The surface takes
// the page's picture only where it shows it: under the live widget its
// paints never do, but pictures of the screen always show the page.
TEST_F(WebViewTest, WhatTheScreenDrawsOverThePageIsLeftToTheScreen)
{
    web->setFrame(Rect(100, 50, 570, 400));
    load(QStringLiteral("/static/web/page.html"));
    ASSERT_TRUE(waitForEnd());
    QWidget* engine = webViewEngineWidget();
    ASSERT_TRUE(engine);
    Screen* screen = Screen::mainScreen();
    const QRect place = screen->surfaceRect(Rect(100, 50, 570, 400));
    ASSERT_TRUE(runUntil([&] { return engine->geometry() == place; }));
    EXPECT_TRUE(engine->mask().isEmpty()) << "nothing over the page";
    testing_support::paintPosted();
    counted->taken = 0;
    for (int i = 0; i < 3; ++i) {
        web->setNeedsDisplay();
        testing_support::paintPosted();
    }
    EXPECT_EQ(counted->taken, 0) << "pictures taken under the live page";
    ASSERT_TRUE(runUntil([&] { return QColor(screen->render().pixel(110, 60)) == QColor(0xd6, 0x02, 0x01); }))
        << "the page in a picture of the screen";

    // A button on the page's corner: the surface draws the page's picture beside it.
    auto* button = new View(Rect(640, 20, 60, 60));
    button->setBackgroundColor(Qt::red);
    window->addSubview(button);
    const QRect corner = screen->surfaceRect(Rect(640, 50, 30, 30)).translated(-place.topLeft());
    ASSERT_TRUE(runUntil([&] { return !engine->mask().isEmpty(); }));
    counted->taken = 0;
    web->setNeedsDisplay();
    testing_support::paintPosted();
    EXPECT_GT(counted->taken, 0) << "the page beside what lies over it";
    EXPECT_EQ(engine->geometry(), place);
    EXPECT_FALSE(engine->mask().intersects(corner)) << "the engine over the button";
    EXPECT_TRUE(engine->mask().contains(QPoint(10, 10)));
    EXPECT_TRUE(engine->mask().contains(QRect(0, 100, place.width(), place.height() - 100)));

    // An alert over all of it.
    auto* alert = new AlertView(QStringLiteral("提示"), QStringLiteral("Over the page"), nullptr, nullptr,
                                QStringLiteral("OK"));
    alert->show();
    time.advance(1);
    ASSERT_TRUE(runUntil([&] { return !engine->geometry().intersects(screen->surface()->rect()); }))
        << "the engine over the alert";
    alert->dismissWithClickedButtonIndex(0, false);
    time.advance(1);
    button->removeFromSuperview();
    delete button;
    ASSERT_TRUE(runUntil([&] { return engine->geometry() == place && engine->mask().isEmpty(); }))
        << "the page not live again";
}

TEST_F(WebViewTest, RefusedNavigationsLoadNothing)
{
    // The first load, a redirect's target and a frame are each put to the delegate.
    recorder.refuse = [](const QString& url) { return url.endsWith(QLatin1String("/static/web/second.html")); };
    load(QStringLiteral("/web/redirect?to=/static/web/second.html"));
    ASSERT_TRUE(runUntil([&] { return recorder.askedFor(QStringLiteral("second.html")); }, 15000));
    runUntil([&] { return recorder.finished + int(recorder.failures.size()) > 0; }, 3000);
    EXPECT_NE(web->title(), QStringLiteral("Second page"));

    recorder.asked.clear();
    recorder.finished = 0;
    recorder.failures.clear();
    load(QStringLiteral("/static/web/frame.html"));
    ASSERT_TRUE(waitForEnd());
    bool frameAsked = false;
    for (const auto& a : recorder.asked)
        frameAsked |= !a.mainFrame && a.url.endsWith(QLatin1String("second.html"));
    EXPECT_TRUE(frameAsked);
    // The refused frame holds no document of that page.
    QString inner;
    web->evaluateJavaScript(QStringLiteral("(function(){try{return document.getElementById('inner')"
                                           ".contentDocument.title}catch(e){return 'blocked'}})()"),
                            [&](const QString& t) { inner = t.isEmpty() ? QStringLiteral("(none)") : t; });
    ASSERT_TRUE(runUntil([&] { return !inner.isEmpty(); }));
    EXPECT_NE(inner, QStringLiteral("Second page"));
}

TEST_F(WebViewTest, ActionAndSystemAddressesGoToTheDelegateOrTheApplication)
{
    load(QStringLiteral("/static/web/page.html"));
    ASSERT_TRUE(waitForEnd());
    click(QStringLiteral("action"));
    ASSERT_TRUE(runUntil([&] { return recorder.askedFor(QStringLiteral("qva://")); }));
    EXPECT_EQ(recorder.asked.back().url, QStringLiteral("qva://action.cmd?action=1.1&sid=1"));
    EXPECT_EQ(recorder.asked.back().type, WebNavigationType::LinkClicked);
    click(QStringLiteral("tel"));
    ASSERT_TRUE(runUntil([&] { return recorder.askedFor(QStringLiteral("tel:10086")); }));
    EXPECT_EQ(web->title(), QStringLiteral("Sample activity"));
    // A link holding an action address keeps its text whole (a parsed
    // address drops the colon of "qva:").
    click(QStringLiteral("own"));
    ASSERT_TRUE(runUntil([&] { return recorder.askedFor(QStringLiteral("qumavideohd:")); }));
    EXPECT_EQ(recorder.asked.back().url, QStringLiteral("qumavideohd://qva://action.cmd?action=1.1&sid=1"));
    EXPECT_EQ(recorder.asked.back().type, WebNavigationType::LinkClicked);
    EXPECT_TRUE(recorder.asked.back().mainFrame);

    // Without a delegate: the client's own scheme reaches the application
    // delegate, other schemes the application's outside opener.
    OpenedURLs opened;
    std::vector<QString> outside;
    Application::shared().setDelegate(&opened);
    Application::shared().setOwnURLSchemes({QStringLiteral("qumavideohd")});
    Application::shared().setOpenURLHandler([&](const QString& url) {
        outside.push_back(url);
        return true;
    });
    web->setDelegate(nullptr);
    web->evaluateJavaScript(QStringLiteral("location.href='qumavideohd://action.cmd?action=1.1'"), {});
    ASSERT_TRUE(runUntil([&] { return !opened.delivered.empty(); }));
    EXPECT_EQ(opened.delivered.front(), QStringLiteral("qumavideohd://action.cmd?action=1.1"));
    click(QStringLiteral("own"));
    ASSERT_TRUE(runUntil([&] { return opened.delivered.size() == 2; }));
    EXPECT_EQ(opened.delivered.back(), QStringLiteral("qumavideohd://qva://action.cmd?action=1.1&sid=1"));
    click(QStringLiteral("mail"));
    ASSERT_TRUE(runUntil([&] { return !outside.empty(); }));
    EXPECT_EQ(outside.front(), QStringLiteral("mailto:help@example.invalid"));
    EXPECT_EQ(web->title(), QStringLiteral("Sample activity"));
    Application::shared().setDelegate(nullptr);
}

// Addresses come from the service's answers: only a web page opens. A local
// file, a page or a script given as text and other schemes are refused
// before the engine sees them, each logged once (without its text) and told
// to the delegate as a failed load; the page shown stays as it was.
TEST_F(WebViewTest, OnlyWebPagesOpenFromAnAddress)
{
    load(QStringLiteral("/static/web/page.html"));
    ASSERT_TRUE(waitForEnd());
    const std::pair<const char*, const char*> refused[] = {
        {"file:///etc/hostname", "hostname"},
        {"data:text/html,<title>Data</title><script>document.title='ran'</script>", "data:"},
        {"javascript:document.title='ran'", "javascript:"},
        {"JavaScript:document.title='ran'", "javascript:"},
        {"ftp://127.0.0.1/page.html", "ftp://127.0.0.1/page.html"},
        {"qva://action.cmd?action=1.1", "qva://action.cmd"},
        {"http:page.html", "http:page.html"},
    };
    int failures = 0;
    for (const auto& [address, logged] : refused) {
        testing_support::LogCapture log;
        WebRequest request;
        request.url = QUrl(QString::fromUtf8(address));
        EXPECT_FALSE(web->loadRequest(request)) << address;
        ASSERT_TRUE(runUntil([&] { return int(recorder.failures.size()) > failures; })) << address;
        ++failures;
        EXPECT_EQ(recorder.failures.back(), QStringLiteral("The address is not a web page's.")) << address;
        const auto lines = log.lines(QtWarningMsg, QStringLiteral("nimb.ui"));
        ASSERT_EQ(lines.size(), 1u) << address;
        EXPECT_EQ(lines.front().text, QStringLiteral("web page refused, not a web address: ") + QString::fromUtf8(logged));
    }
    // Nothing of them ran or loaded.
    QString title;
    web->documentTitle([&](const QString& t) { title = t; });
    ASSERT_TRUE(runUntil([&] { return !title.isEmpty(); }));
    EXPECT_EQ(title, QStringLiteral("Sample activity"));
    EXPECT_EQ(web->url().toString(), base + QStringLiteral("/static/web/page.html"));
    EXPECT_EQ(recorder.finished, 1);
    EXPECT_TRUE(platform::isWebAddress(QUrl(QStringLiteral("HTTPS://m.tv.example/a"))));
}

// Any script of a page can write to the console: a line written as the
// view's own script writes a clicked link (the old fixed mark, or a guess)
// is no click.
TEST_F(WebViewTest, APageCannotPassItsConsoleLinesOffAsClickedLinks)
{
    web->loadHTMLString(QStringLiteral("<html><head><title>Forger</title><script>"
                                       "console.log('\\x01nimb-link\\x01' + '1qva://action.cmd?action=1.1&sid=forged');"
                                       "console.log('\\x01nimb-link-0\\x01' + '1qva://action.cmd?action=1.1&sid=guessed');"
                                       "</script></head><body>"
                                       "<a id='action' href='qva://action.cmd?action=1.1&sid=clicked'>x</a>"
                                       "</body></html>"),
                        QUrl(base + QStringLiteral("/")));
    ASSERT_TRUE(waitForEnd());
    click(QStringLiteral("action"));
    ASSERT_TRUE(runUntil([&] { return recorder.askedFor(QStringLiteral("sid=clicked")); }));
    EXPECT_FALSE(recorder.askedFor(QStringLiteral("sid=forged")));
    EXPECT_FALSE(recorder.askedFor(QStringLiteral("sid=guessed")));
}

TEST_F(WebViewTest, ATimeOutEndsTheLoadAsAFailure)
{
    testing_support::LogCapture log;
    load(QStringLiteral("/web/slow?ms=1500"), 0.5);
    ASSERT_TRUE(runUntil([&] { return recorder.started > 0; }));
    time.advance(0.6);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(recorder.finished, 0);
    ASSERT_EQ(recorder.failures.size(), 1u);
    EXPECT_EQ(recorder.failures.front(), QStringLiteral("The request timed out."));
    EXPECT_FALSE(web->isLoading());
    // Logged once, by its address without the query.
    const auto lines = log.lines(QtWarningMsg, QStringLiteral("nimb.ui"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front().text, QStringLiteral("web page failed: %1/web/slow The request timed out.").arg(base));
}

// The time-out is the wait for the page's answer: once the page has come,
// a part of it that comes late (or an engine slow to show it) is the
// page's own work and does not fail the load.
TEST_F(WebViewTest, ATimeOutEndsOnlyTheWaitForThePagesAnswer)
{
    load(QStringLiteral("/web/slow-part?ms=1500"), 0.5);
    ASSERT_TRUE(runUntil([&] { return web->title() == QStringLiteral("Page with a late part"); }));
    ASSERT_TRUE(web->isLoading()) << "the late part came too soon to show anything";
    time.advance(0.6);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(recorder.finished, 1);
    EXPECT_TRUE(recorder.failures.empty());
}

// The tips a test's program lays over pages that could not be loaded,
// with their retries.
class WebViewFailureTips : public WebFailureTipMaker {
public:
    View* makeFailureTip(const Rect& bounds, std::function<void()> retry) override
    {
        ++made;
        this->retry = std::move(retry);
        return new View(bounds);
    }
    int made = 0;
    std::function<void()> retry;
};

class WebViewFailureTest : public WebViewTest {
protected:
    void SetUp() override
    {
        WebViewTest::SetUp();
        platform::Services::root().install<WebFailureTipMaker>(tips);
        port = service.port();
        service.setRequestLog(logRequest());
    }
    void TearDown() override
    {
        WebViewTest::TearDown();
        revived.reset();
    }
    // The service gone from its port, and back on it (a new one each time).
    void away()
    {
        if (revived)
            revived.reset();
        else
            service.stop();
    }
    bool back()
    {
        revived = std::make_unique<sample::SampleService>();
        revived->setRequestLog(logRequest());
        return revived->start(port);
    }
    std::function<void(const std::string&)> logRequest()
    {
        return [this](const std::string& line) {
            std::lock_guard<std::mutex> hold(requestsLock);
            requests.push_back(QString::fromStdString(line));
        };
    }
    // The text the page shows, or what a script of it answers.
    QString pageAnswer(const QString& script)
    {
        QString answer;
        bool answered = false;
        web->evaluateJavaScript(script, [&](const QString& a) { answer = a; answered = true; });
        runUntil([&] { return answered; });
        return answer;
    }
    bool requested(const QString& pattern)
    {
        const QRegularExpression match(pattern);
        std::lock_guard<std::mutex> hold(requestsLock);
        return std::any_of(requests.begin(), requests.end(), [&](const QString& r) { return match.match(r).hasMatch(); });
    }
    // The engine's widget moved out of the surface's area.
    static bool engineOutOfSight()
    {
        QWidget* engine = webViewEngineWidget();
        return engine && !engine->geometry().intersects(Screen::mainScreen()->surface()->rect());
    }

    std::shared_ptr<WebViewFailureTips> tips = std::make_shared<WebViewFailureTips>();
    std::unique_ptr<sample::SampleService> revived;
    int port = 0;
    std::mutex requestsLock;
    QStringList requests;
};

// A page the service does not answer shows the program's tip in its place,
// never the engine's own error page; the tip's retry, and the view's
// reload, load it once the service is back. A load stopped or refused is
// no failure to show.
TEST_F(WebViewFailureTest, APageThatCannotLoadShowsTheTipAndItsRetryLoadsIt)
{
    away();
    load(QStringLiteral("/static/web/page.html"));
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(recorder.failures.size(), 1u);
    ASSERT_TRUE(runUntil([&] { return web->failureTip() != nullptr; }));
    EXPECT_EQ(tips->made, 1);
    EXPECT_TRUE(web->hasFailed());
    EXPECT_EQ(web->failureTip()->superview(), web);
    EXPECT_EQ(web->failureTip()->frame(), web->bounds());
    EXPECT_TRUE(runUntil([] { return engineOutOfSight(); })) << "the page's place shows the tip";
    const QString shown = pageAnswer(QStringLiteral("document.documentElement.innerText"));
    EXPECT_FALSE(shown.contains(QStringLiteral("ERR_"))) << shown.toStdString();

    // Still away: the retry fails again, and the tip comes back.
    tips->retry();
    EXPECT_FALSE(web->failureTip()) << "the tip goes while the page is asked again";
    ASSERT_TRUE(waitForEnd(2));
    ASSERT_TRUE(runUntil([&] { return web->failureTip() != nullptr; }));

    // Back: the retry loads the page, and the page shows in its place.
    ASSERT_TRUE(back());
    tips->retry();
    ASSERT_TRUE(waitForEnd(3));
    EXPECT_EQ(recorder.finished, 1);
    EXPECT_EQ(web->title(), QStringLiteral("Sample activity"));
    EXPECT_FALSE(web->failureTip());
    EXPECT_FALSE(web->hasFailed());
    EXPECT_TRUE(runUntil([] { return !engineOutOfSight(); }));

    // A link to a page that cannot load, then the view's reload once it can.
    away();
    web->evaluateJavaScript(QStringLiteral("location.href='/static/web/second.html'"), {});
    ASSERT_TRUE(waitForEnd(4));
    ASSERT_TRUE(runUntil([&] { return web->failureTip() != nullptr; }));
    ASSERT_TRUE(back());
    web->reload();
    ASSERT_TRUE(waitForEnd(5));
    EXPECT_EQ(web->title(), QStringLiteral("Second page"));
    EXPECT_FALSE(web->failureTip());

    // Stopped, a load shows no tip.
    load(QStringLiteral("/web/slow?ms=1500"));
    ASSERT_TRUE(runUntil([&] { return web->isLoading(); }));
    web->stopLoading();
    ASSERT_TRUE(waitForEnd(6));
    EXPECT_FALSE(web->failureTip());
    EXPECT_FALSE(web->hasFailed());
}

// The view's own time-out is a failure like the service's silence.
TEST_F(WebViewFailureTest, ATimedOutPageShowsTheTipToo)
{
    load(QStringLiteral("/web/slow?ms=1500"), 0.5);
    ASSERT_TRUE(runUntil([&] { return recorder.started > 0; }));
    time.advance(0.6);
    ASSERT_TRUE(waitForEnd());
    ASSERT_TRUE(runUntil([&] { return web->failureTip() != nullptr; }));
    tips->retry();
    EXPECT_FALSE(web->failureTip());
    EXPECT_TRUE(runUntil([&] { return web->title() == QStringLiteral("Late page"); }, 15000)) << "asked again";
}

// A fixture ending while the service still answers a request (a slow page
// a view gave up on): the tear-down ends the service, so no line reaches
// the fixture's request log after it, when the list that holds the lines
// is about to go.
TEST(WebViewFixtureEnd, NoRequestIsLoggedAfterTheTearDown)
{
    struct Probe : WebViewFailureTest {
        void TestBody() override {}
        void begin() { SetUp(); }
        void end() { TearDown(); }
        qsizetype logged()
        {
            std::lock_guard<std::mutex> hold(requestsLock);
            return requests.size();
        }
        uint16_t servicePort() const { return uint16_t(port); }
        void endService() { service.stop(); }
    };
    auto probe = std::make_unique<Probe>();
    probe->begin();
    ASSERT_FALSE(HasFatalFailure());
    const uint16_t port = probe->servicePort();
    std::thread asker([port] {
        testing_support::rawExchange(port, "GET /web/slow?ms=800 HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
    });
    probe->end();
    const qsizetype atTheEnd = probe->logged();
    asker.join();
    probe->endService(); // every answer begun by now is logged
    EXPECT_EQ(probe->logged(), atTheEnd) << "a request was logged after the tear-down";
}

// A form sent while the service is away stays on the page as the user
// wrote it; the retry sends it, as it is, once the service is back.
TEST_F(WebViewFailureTest, AFormThatCouldNotBeSentIsKeptAndItsRetrySendsIt)
{
    load(QStringLiteral("/mobile/feedback-ipad/index.shtml?from=test"));
    ASSERT_TRUE(waitForEnd());
    pageAnswer(QStringLiteral("document.querySelector('textarea').value='Sound drops'; 1"));
    away();
    web->evaluateJavaScript(QStringLiteral("document.querySelector('button[type=submit]').click()"), {});
    ASSERT_TRUE(waitForEnd(2));
    ASSERT_TRUE(runUntil([&] { return web->failureTip() != nullptr; }));
    EXPECT_EQ(pageAnswer(QStringLiteral("document.querySelector('textarea').value")), QStringLiteral("Sound drops"))
        << "the form is kept as it was written";

    ASSERT_TRUE(back());
    tips->retry();
    ASSERT_TRUE(waitForEnd(3));
    EXPECT_TRUE(requested(QStringLiteral("^POST /mobile/feedback-ipad/send\\?\\S*content=Sound drops")))
        << requests.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(web->title(), QStringLiteral("反馈已收到"));
    EXPECT_FALSE(web->failureTip());
}

TEST_F(WebViewTest, HtmlTextResolvesAgainstItsBaseAndFilesLoad)
{
    web->loadHTMLString(QStringLiteral("<html><head><title>Text</title></head><body>"
                                       "<a id='rel' href='static/web/second.html'>x</a></body></html>"),
                        QUrl(base + QStringLiteral("/")));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(web->title(), QStringLiteral("Text"));
    click(QStringLiteral("rel"));
    ASSERT_TRUE(waitForEnd(2));
    EXPECT_EQ(web->url().toString(), base + QStringLiteral("/static/web/second.html"));

    web->loadFile(QString::fromStdString(sample::SampleService::defaultDataDir()) +
                  QStringLiteral("/static/web/untitled.html"));
    ASSERT_TRUE(waitForEnd(3));
    EXPECT_EQ(web->url().scheme(), QStringLiteral("file"));
    EXPECT_EQ(web->title(), QStringLiteral("Named by script"));
}

// A press and release of the mouse at a point of the screen's surface (its
// pixels), sent to its window as the platform sends them: Qt hands them to
// the widget there (the page's engine, over the page's place) and moves
// its focus as a click does.
void webViewClickSurface(QPoint at)
{
    QWidget* surface = Screen::mainScreen()->surface();
    const QPointF global = surface->mapToGlobal(QPointF(at));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(at), QPointF(at), global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(surface->windowHandle(), &event);
    }
}

// What the platform's input context is told when it asks the focus object.
QVariant webViewAskedByInputMethod(Qt::InputMethodQuery query)
{
    return QGuiApplication::inputMethod()->queryFocusObject(query, QVariant());
}

// An input method's event, delivered as the platform's input context delivers it.
void webViewSendToFocus(QInputMethodEvent& event)
{
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &event);
}

QWidget* WebViewTest::feedbackPageShown()
{
    load(QStringLiteral("/mobile/feedback-ipad/index.shtml"));
    return waitForEnd() ? surfaceFocused() : nullptr;
}

QWidget* WebViewTest::surfaceFocused()
{
    QWidget* surface = Screen::mainScreen()->surface();
    surface->show();
    surface->activateWindow();
    webViewClickSurface(Screen::mainScreen()->surfaceRect(Rect(900, 700, 1, 1)).topLeft());
    return runUntil([&] { return QGuiApplication::focusObject() == surface; }) ? surface : nullptr;
}

// Chinese composed into a page's field: after a press in the page, the
// screen's surface (which keeps Qt's focus, as on a real display) answers
// the input method for the page - its field takes a composition, its caret
// lies in the field - and the input method's composition and commit reach
// the page. A press on the screen outside the page takes the keys back,
// and so does the page going out of sight: no field of ours edits, so
// nothing takes a composition.
TEST_F(WebViewTest, AnInputMethodComposesIntoThePagesFieldWhileItHoldsTheKeys)
{
    QWidget* surface = feedbackPageShown();
    ASSERT_TRUE(surface);
    // The press was on the screen beside the page, where nothing edits.
    const QPoint beside = Screen::mainScreen()->surfaceRect(Rect(900, 700, 1, 1)).topLeft();
    EXPECT_FALSE(webViewAskedByInputMethod(Qt::ImEnabled).toBool()) << "nothing edits yet";

    // The contact field's place on the surface.
    QString box;
    web->evaluateJavaScript(QStringLiteral("(function(){var r=document.querySelector('input[name=contact]')"
                                           ".getBoundingClientRect();return [r.left,r.top,r.width,r.height]"
                                           ".map(Math.round).join(',')})()"),
                            [&](const QString& answer) { box = answer; });
    ASSERT_TRUE(runUntil([&] { return !box.isEmpty(); }));
    const QStringList parts = box.split(QLatin1Char(','));
    ASSERT_EQ(parts.size(), 4) << box.toStdString();
    QWidget* engine = webViewEngineWidget();
    ASSERT_TRUE(engine);
    const QRect page = engine->geometry();
    const QRect field = QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt())
                            .translated(page.topLeft());
    ASSERT_TRUE(page.contains(field)) << box.toStdString();

    const auto fieldValue = [&] {
        QString value;
        bool answered = false;
        web->evaluateJavaScript(QStringLiteral("document.querySelector('input[name=contact]').value"),
                                [&](const QString& v) { value = v; answered = true; });
        runUntil([&] { return answered; });
        return value;
    };

    webViewClickSurface(field.center());
    EXPECT_EQ(QGuiApplication::focusObject(), surface) << "the surface keeps Qt's focus";
    ASSERT_TRUE(runUntil([&] { return webViewAskedByInputMethod(Qt::ImEnabled).toBool(); }))
        << "the page's field takes a composition";
    // The engine tells the caret's place a moment after the field takes input.
    EXPECT_TRUE(runUntil([&] {
        return field.contains(webViewAskedByInputMethod(Qt::ImCursorRectangle).toRect().center());
    })) << "the caret in the field";

    QInputMethodEvent composing(QStringLiteral("ni"),
                                {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 2, 1, QVariant())});
    webViewSendToFocus(composing);
    EXPECT_TRUE(runUntil([&] { return fieldValue() == QStringLiteral("ni"); })) << "the composition in the field";
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("你好"));
    webViewSendToFocus(committed);
    EXPECT_TRUE(runUntil([&] { return fieldValue() == QStringLiteral("你好"); })) << fieldValue().toStdString();
    EXPECT_TRUE(runUntil([&] {
        return field.contains(webViewAskedByInputMethod(Qt::ImCursorRectangle).toRect().center())
            && webViewAskedByInputMethod(Qt::ImSurroundingText).toString() == QStringLiteral("你好");
    })) << "the caret after the committed text, and the text around it";

    // A press on the screen beside the page: the keys are the screen's again.
    webViewClickSurface(beside);
    EXPECT_TRUE(runUntil([&] { return !webViewAskedByInputMethod(Qt::ImEnabled).toBool(); }));
    QInputMethodEvent elsewhere;
    elsewhere.setCommitString(QStringLiteral("再见"));
    webViewSendToFocus(elsewhere);
    EXPECT_EQ(fieldValue(), QStringLiteral("你好")) << "nothing reaches the page once its keys are gone";

    // Out of sight, the page gives the keys back too.
    webViewClickSurface(field.center());
    ASSERT_TRUE(runUntil([&] { return webViewAskedByInputMethod(Qt::ImEnabled).toBool(); }));
    web->setHidden(true);
    time.advance(0.3);
    EXPECT_TRUE(runUntil([&] { return !webViewAskedByInputMethod(Qt::ImEnabled).toBool(); })) << "hidden";
}

// A page's password field takes its keys as typed, as the desktop's own
// password fields do: the engine says the field hides its text, and the
// screen tells the input method not to compose for it (which would show
// the password in its candidate window), while the page's plain field next
// to it takes a composition.
TEST_F(WebViewTest, APagesPasswordFieldTakesNoComposition)
{
    ASSERT_TRUE(feedbackPageShown());
    const auto hidesText = [] {
        return Qt::InputMethodHints(webViewAskedByInputMethod(Qt::ImHints).toInt()) & Qt::ImhHiddenText;
    };

    // A field's middle on the surface, from where the page lays it out.
    const auto middleOf = [&](const QString& id) {
        QString box;
        web->evaluateJavaScript(QStringLiteral("(function(){var r=document.getElementById('%1')"
                                               ".getBoundingClientRect();return [r.left,r.top,r.width,r.height]"
                                               ".map(Math.round).join(',')})()").arg(id),
                                [&](const QString& answer) { box = answer; });
        runUntil([&] { return !box.isEmpty(); });
        const QStringList parts = box.split(QLatin1Char(','));
        QWidget* engine = webViewEngineWidget();
        if (parts.size() != 4 || !engine)
            return QPoint(-1, -1);
        return QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt())
            .translated(engine->geometry().topLeft())
            .center();
    };
    // The feedback page's contact field, and a password field put beside it.
    bool added = false;
    web->evaluateJavaScript(QStringLiteral("(function(){var c=document.querySelector('input[name=contact]');"
                                           "c.id='name';var p=document.createElement('input');"
                                           "p.type='password';p.id='secret';"
                                           "c.parentNode.insertBefore(p,c.nextSibling);return 'ok'})()"),
                            [&](const QString&) { added = true; });
    ASSERT_TRUE(runUntil([&] { return added; }));

    webViewClickSurface(middleOf(QStringLiteral("name")));
    ASSERT_TRUE(runUntil([&] { return webViewAskedByInputMethod(Qt::ImEnabled).toBool(); }))
        << "the plain field takes a composition";
    EXPECT_FALSE(hidesText());

    webViewClickSurface(middleOf(QStringLiteral("secret")));
    ASSERT_TRUE(runUntil(hidesText)) << "the password field did not take the keys";
    EXPECT_FALSE(webViewAskedByInputMethod(Qt::ImEnabled).toBool()) << "the input method composes a password";
}


// The page carets the web views told the log, in order: where one shows
// (screen points), or an empty rectangle where one went.
std::vector<QRect> webViewToldCarets(const testing_support::LogCapture& log)
{
    static const QRegularExpression shows(
        QStringLiteral("^page-caret moves by itself at (-?\\d+),(-?\\d+) (\\d+)x(\\d+)$"));
    std::vector<QRect> told;
    for (const testing_support::LoggedLine& line : log.lines(QtDebugMsg, QStringLiteral("nimb.ui"))) {
        if (line.text == QLatin1String("page-caret moves by itself no more"))
            told.emplace_back();
        else if (const auto m = shows.match(line.text); m.hasMatch())
            told.emplace_back(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                              m.captured(4).toInt());
    }
    return told;
}

// Two pages, the keys moved from one to the other: the page that loses
// them stops watching its caret as it loses them (its last word is that
// its caret went, before the other's caret is told), and only the page
// that holds the keys tells its caret, where the screen tells the input
// method it is.
TEST_F(WebViewTest, OnlyThePageThatHoldsTheKeysHasItsCaretWatched)
{
    // The watch runs only while the UI kit's debug lines are on.
    QLoggingCategory::setFilterRules(QStringLiteral("nimb.ui.debug=true\nqt.webenginecontext.info=false"));
    const auto quiet =
        qScopeGuard([] { QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false")); });
    testing_support::LogCapture log;

    web->setFrame(Rect(0, 0, 800, 360));
    WebViewRecorder secondRecorder;
    auto* second = new WebView(Rect(0, 380, 800, 360));
    second->setDelegate(&secondRecorder);
    window->addSubview(second);
    const auto gone = qScopeGuard([second] {
        second->removeFromSuperview();
        delete second;
    });
    const QString page = QStringLiteral("<html><body style='margin:0'><input style='position:absolute;left:40px;"
                                        "top:40px;width:300px;height:40px;font-size:24px'></body></html>");
    web->loadHTMLString(page, QUrl(base + QStringLiteral("/")));
    second->loadHTMLString(page, QUrl(base + QStringLiteral("/")));
    ASSERT_TRUE(waitForEnd());
    ASSERT_TRUE(runUntil([&] { return secondRecorder.finished > 0; }, 15000));
    QWidget* surface = surfaceFocused();
    ASSERT_TRUE(surface);
    // The surface shows the screen at one pixel a point here.
    ASSERT_EQ(surface->size(), QSize(1024, 768));

    // A page's field, on the surface.
    const auto fieldOf = [](const WebView* view) {
        const Point at = uitest::screenPointOf(view, Point(40, 40));
        return Screen::mainScreen()->surfaceRect(Rect(at.x, at.y, 300, 40));
    };
    // A freshly loaded page takes a while before its engine handles a
    // click: clicked again until its field takes input.
    const auto clickIntoField = [&](const WebView* view) {
        return runUntil([&] {
            webViewClickSurface(fieldOf(view).center());
            return runUntil([&] { return webViewAskedByInputMethod(Qt::ImEnabled).toBool(); }, 500);
        }, 15000);
    };
    // The caret the screen tells the input method of, as the log tells a caret.
    const auto answered = [surface] {
        const QRectF caret = surface->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
        return QRectF(caret.topLeft(), QSizeF(std::max(1.0, caret.width()), caret.height())).toAlignedRect();
    };
    std::vector<QRect> told;
    const auto caretTold = [&] {
        time.advance(0.2);
        told = webViewToldCarets(log);
        return !told.empty() && !told.back().isEmpty();
    };

    ASSERT_TRUE(clickIntoField(web)) << "the first page's field does not take input";
    ASSERT_TRUE(runUntil(caretTold)) << "the first page's caret is not told";
    EXPECT_TRUE(fieldOf(web).contains(told.back().center()));
    EXPECT_EQ(told.back(), answered());

    const size_t before = told.size();
    webViewClickSurface(fieldOf(second).center());
    told = webViewToldCarets(log);
    ASSERT_EQ(told.size(), before + 1) << "the first page still watches its caret";
    EXPECT_TRUE(told.back().isEmpty());
    ASSERT_TRUE(clickIntoField(second)) << "the second page's field does not take input";
    ASSERT_TRUE(runUntil(caretTold)) << "the second page's caret is not told";
    EXPECT_TRUE(fieldOf(second).contains(told.back().center()));
    // More turns of both pages' watches: the caret told stays the second page's.
    for (int turn = 0; turn < 5; ++turn)
        time.advance(0.2);
    told = webViewToldCarets(log);
    EXPECT_TRUE(fieldOf(second).contains(told.back().center()));
    EXPECT_EQ(told.back(), answered());
    EXPECT_EQ(std::count(told.begin() + std::ptrdiff_t(before), told.end(), QRect()), 1)
        << "a page's caret told gone after the second page's was told";
}

} // namespace
