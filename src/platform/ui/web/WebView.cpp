#include "platform/ui/web/WebView.h"

#include "platform/foundation/LoggedAddress.h"
#include "platform/foundation/Services.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/WebAddress.h"
#include "platform/ui/Application.h"
#include "platform/ui/Logging.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SelfMovingReport.h"
#include "platform/ui/Window.h"
#include "platform/ui/web/WebFailureTip.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QVBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <QWindow>

#include <unistd.h>

#include <algorithm>
#include <optional>

namespace platform::ui {

namespace {

// Schemes that are not the web's but that pages link to: the client's own
// action addresses and the ones the system hands to other programs. The
// engine knows them, so a navigation to one is put to the page (and so to
// the delegate) instead of failing as an unknown scheme.
const char* const kWebViewForeignSchemes[] = {"qva", "qumavideohd", "tel", "mailto", "sms", "itms", "itms-apps"};

// How the profile's own script tells the view of a clicked link of a
// foreign scheme: a console line that begins with this mark, then "1" for
// the top frame or "0" for another, then the link's address as the page
// wrote it. Any script of a page (a third party's frame too) can write to
// the console, so the mark holds a random token made once per process and
// given only to the profile's script, which runs in a world of its own that
// no page can read: a page cannot write a line the view takes for a link.
const QString& webViewForeignLinkMark()
{
    static const QString mark = [] {
        QString token;
        for (int i = 0; i < 4; ++i)
            token += QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, QLatin1Char('0'));
        return QStringLiteral("\x01nimb-link-%1\x01").arg(token);
    }();
    return mark;
}

// The engine hands navigations over as parsed addresses, and parsing loses
// parts of nested action addresses ("qumavideohd://qva://..." comes as
// "qumavideohd://qva//..."). This script, in a world of its own in every
// frame, takes a plain click on a link of a foreign scheme (one the page
// has not handled itself) from the engine and tells the view the link's
// text instead. Such a link is never loaded, so nothing else changes.
QString webViewForeignLinkScript()
{
    QStringList schemes;
    for (const char* name : kWebViewForeignSchemes)
        schemes << QString::fromLatin1(name);
    return QStringLiteral(R"((function () {
    var schemes = /^(%1):/i;
    var tell = console.log.bind(console);
    window.addEventListener('click', function (event) {
        if (event.defaultPrevented || event.button !== 0 || event.ctrlKey || event.shiftKey || event.metaKey
            || event.altKey || !event.target || !event.target.closest)
            return;
        var link = event.target.closest('a[href]');
        if (!link)
            return;
        var text = link.getAttribute('href').trim();
        if (!schemes.test(text))
            return;
        event.preventDefault();
        tell('%2' + (window.top === window ? '1' : '0') + text);
    }, false);
})();)")
        .arg(schemes.join(QLatin1Char('|')), webViewForeignLinkMark());
}

// The name under which the profile's script below offers, in its world of
// its own, to send again the form last submitted in the top frame.
constexpr const char* kWebViewResendForm = "nimbResendKeptForm";

// Keeps, in a world of its own in the top frame, the form last submitted
// (and the button that submitted it) as the page goes on showing it: when
// the submission fails to reach the service, the form is still there with
// what the user wrote, and a retry submits it again as the press did.
QString webViewKeptFormScript()
{
    return QStringLiteral(R"((function () {
    var kept = null;
    window.addEventListener('submit', function (event) {
        kept = {form: event.target, submitter: event.submitter || null};
    }, true);
    window.%1 = function () {
        if (!kept || !kept.form || !kept.form.isConnected || !kept.form.requestSubmit)
            return false;
        var by = kept.submitter;
        try {
            kept.form.requestSubmit(by && by.isConnected && by.form === kept.form ? by : null);
        } catch (e) {
            return false;
        }
        return true;
    };
})();)")
        .arg(QLatin1String(kWebViewResendForm));
}

// Runs before main (so before the application object), in every program
// that links the web view: the engine wants the shared GL contexts set and
// its schemes registered before the application exists. As root, Chromium's
// sandbox cannot start: it is turned off there. The engine describes its
// context (GL, surface, command line) in some 25 lines at every start: that
// description is off unless QT_LOGGING_RULES turns it on (the environment's
// rules come after these).
const bool webViewEngineReady = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    for (const char* name : kWebViewForeignSchemes) {
        QWebEngineUrlScheme scheme(name);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        scheme.setFlags(QWebEngineUrlScheme::LocalAccessAllowed);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
    return true;
}();

// The name of the GL renderer Qt draws with, or empty when there is no GL.
QByteArray webViewGLRenderer()
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface))
        return {};
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    QByteArray renderer(name ? name : "");
    context.doneCurrent();
    return renderer;
}

// Where GL is a software rasteriser (no GPU, or a display that offers
// none, as a virtual one), the engine's GPU path only emulates a GPU on the
// processor: every page is composed through it in GL drawn in software,
// which costs more processor time and memory (the rasteriser compiles each
// of the engine's shaders and keeps them) than the engine's own software
// path. There the engine draws in software and Qt Quick, which shows its
// page, does too. So they do where there is no GL context at all (the
// offscreen platform, a display without a GL driver) or no shared one to
// compose with: the GPU path cannot start there, and the engine would say
// so on every start. With a GPU nothing changes. Decided once, before the
// engine or any Qt Quick window starts.
void webViewChooseDrawing()
{
    static const bool chosen = [] {
        const QByteArray renderer = webViewGLRenderer();
        const QByteArray lower = renderer.toLower();
        const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
        const bool software = renderer.isEmpty() || !shared || !shared->isValid() || lower.contains("llvmpipe")
                              || lower.contains("softpipe") || lower.contains("software rasterizer")
                              || lower.contains("swrast");
        if (!software)
            return false;
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.contains("--disable-gpu"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --disable-gpu").trimmed());
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        qCInfo(lcUi) << "web pages drawn in software (GL renderer:" << (renderer.isEmpty() ? "none" : renderer.constData())
                     << ")";
        return true;
    }();
    Q_UNUSED(chosen);
}

// Answers every request of a foreign scheme that got past the delegate with
// a failure: the engine itself never opens one.
class WebViewForeignSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override { job->fail(QWebEngineUrlRequestJob::UrlInvalid); }
};

// The one profile of the process: in memory only (no disk cache, no cookies
// kept), made on first use (`made` says whether by this call), gone with
// the application object.
QWebEngineProfile* webViewSharedProfile(bool* made = nullptr)
{
    static QPointer<QWebEngineProfile> profile;
    if (made)
        *made = !profile;
    if (!profile) {
        Q_UNUSED(webViewEngineReady);
        webViewChooseDrawing();
        profile = new QWebEngineProfile(QCoreApplication::instance());
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        auto* handler = new WebViewForeignSchemeHandler(profile);
        for (const char* name : kWebViewForeignSchemes)
            profile->installUrlSchemeHandler(name, handler);
        // Our scripts run in a world of their own as each document starts.
        const auto addScript = [](const QString& name, const QString& source, bool subFrames) {
            QWebEngineScript script;
            script.setName(name);
            script.setSourceCode(source);
            script.setInjectionPoint(QWebEngineScript::DocumentCreation);
            script.setWorldId(QWebEngineScript::ApplicationWorld);
            script.setRunsOnSubFrames(subFrames);
            profile->scripts()->insert(script);
        };
        addScript(QStringLiteral("foreign-links"), webViewForeignLinkScript(), true);
        addScript(QStringLiteral("kept-forms"), webViewKeptFormScript(), false);
        // A page that cannot be loaded shows the client's own tip
        // (WebFailureTipMaker), never the engine's page in its words.
        profile->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    }
    return profile;
}

// A page without a view, loading nothing, while the engine starts ahead of
// the first web view: it starts a page's process too. Gone once loaded.
void webViewStartPageProcess(QWebEngineProfile* profile)
{
    auto* page = new QWebEnginePage(profile, profile);
    QObject::connect(page, &QWebEnginePage::loadFinished, page, &QObject::deleteLater);
    page->setUrl(QUrl(QStringLiteral("about:blank")));
}

WebNavigationType webViewNavigationType(QWebEnginePage::NavigationType type)
{
    switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked: return WebNavigationType::LinkClicked;
    case QWebEnginePage::NavigationTypeFormSubmitted: return WebNavigationType::FormSubmitted;
    case QWebEnginePage::NavigationTypeBackForward: return WebNavigationType::BackForward;
    case QWebEnginePage::NavigationTypeReload: return WebNavigationType::Reload;
    default: return WebNavigationType::Other;
    }
}

// Whether the platform shows a native window inside another's (a real
// display does; the offscreen one used for pictures and tests does not).
bool webViewPlatformEmbedsWindows()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

bool webViewIsForeignScheme(const QString& scheme)
{
    for (const char* name : kWebViewForeignSchemes)
        if (scheme.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// The engine's page and widget, and the bookkeeping of the load under way.
struct WebView::Engine {
    // Watches the engine's view and the widgets the engine adds to it (the
    // one that shows the page comes with the first load).
    class PaintWatch : public QObject {
    public:
        explicit PaintWatch(WebView* owner) : m_owner(owner) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::ChildAdded) {
                if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
                    child->installEventFilter(this);
            } else if (event->type() == QEvent::Paint && watched != parent()) {
                pagePainted();
            }
            return false;
        }

    private:
        void pagePainted()
        {
            WebView* owner = m_owner.data();
            if (!owner || !owner->d->masked || owner->d->copying || owner->d->copyQueued)
                return;
            owner->d->copyQueued = true;
            QMetaObject::invokeMethod(owner, [owner = m_owner] {
                if (!owner)
                    return;
                owner->d->copyQueued = false;
                owner->setNeedsDisplay();
            }, Qt::QueuedConnection);
        }

        QPointer<WebView> m_owner;
    };

    // A press in the page lends it the screen's keys (Screen::setKeyWidget):
    // the engine's widget holds them, and the input method's questions and
    // events, until a press on the screen outside the page takes them back,
    // or the page goes out of sight. Qt's own focus stays with the screen's
    // surface: on a real display the page shows in a native window inside
    // the surface's, which takes the presses on it while the keys stay with
    // the surface's window; offscreen, where the page's widget is a plain
    // child of the surface, a press in it gives Qt's focus back to the
    // surface, so that both go the same way.
    class KeyRoute : public QObject {
    public:
        explicit KeyRoute(WebView* owner) : m_owner(owner) {}

        // Watches the page's widgets, and those the engine adds, for presses.
        void watchPage(QWidget* page)
        {
            page->installEventFilter(this);
            for (QWidget* child : page->findChildren<QWidget*>())
                child->installEventFilter(this);
        }
        // Watches the screen whose surface the page sits on.
        void watch(Screen* screen)
        {
            if (m_screen == screen)
                return;
            release();
            if (m_screen && m_screen->hasSurface())
                m_screen->surface()->removeEventFilter(this);
            QObject::disconnect(m_keysMoved);
            m_screen = screen;
            if (!m_screen)
                return;
            m_screen->surface()->installEventFilter(this);
            // Once the keys are another's (another page's too), the page's
            // caret is no longer watched, before the new holder's is told.
            m_keysMoved = connect(m_screen, &Screen::keyWidgetChanged, this, [this] {
                if (!holds())
                    stopWatchingCaret();
            });
        }
        // Takes the keys back from the page, where it holds them.
        void release()
        {
            stopWatchingCaret();
            if (holds())
                m_screen->setKeyWidget(nullptr);
        }

        bool eventFilter(QObject* watched, QEvent* event) override
        {
            const bool onSurface = m_screen && m_screen->hasSurface() && watched == m_screen->surface();
            if (event->type() == QEvent::ChildAdded && !onSurface) {
                if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
                    child->installEventFilter(this);
            } else if (event->type() == QEvent::MouseButtonPress) {
                // A press the page left passes on to the surface: still the page's.
                if (!onSurface)
                    take();
                else if (!inPage(static_cast<QMouseEvent*>(event)->position().toPoint()))
                    release();
            }
            return false;
        }

    private:
        bool inPage(QPoint onSurface) const
        {
            WebView* owner = m_owner.data();
            QWidget* container = owner ? owner->d->container.data() : nullptr;
            return container && container->geometry().contains(onSurface);
        }
        void take()
        {
            WebView* owner = m_owner.data();
            if (!m_screen || !owner || !owner->d->view)
                return;
            if (Responder* editing = Responder::currentFirstResponder())
                editing->resignFirstResponder();
            QWidget* surface = m_screen->surface();
            if (surface->isActiveWindow() && QApplication::focusWidget() != surface)
                surface->setFocus(Qt::MouseFocusReason);
            m_screen->setKeyWidget(owner->d->view);
            watchCaret();
        }
        bool holds() const
        {
            WebView* owner = m_owner.data();
            return m_screen && owner && owner->d->view && m_screen->keyWidget() == owner->d->view;
        }
        // While the page has the keys, where its caret blinks is told to
        // the log (see SelfMovingReport) as it moves; only while the UI
        // kit's debug lines are on. The engine draws it in a window of its
        // own, so it is looked for a few times a second rather than after
        // the surface's paints.
        void watchCaret()
        {
            if (!lcUi().isDebugEnabled())
                return;
            m_caretWatch.start(0.2, [this] { m_caretReport.tell(kCaretPart, caret()); });
        }
        void stopWatchingCaret()
        {
            m_caretWatch.invalidate();
            m_caretReport.tell(kCaretPart, std::nullopt);
        }
        // The page's caret in screen points while one of its fields edits:
        // where the screen tells the input method it is.
        std::optional<QRect> caret() const
        {
            const std::optional<Rect> caret = holds() ? m_screen->keyWidgetCaret() : std::nullopt;
            if (!caret)
                return std::nullopt;
            // The engine's caret may be a line of no width.
            return QRectF(caret->x(), caret->y(), std::max(1.0, caret->width()), caret->height()).toAlignedRect();
        }

        static constexpr const char* kCaretPart = "page-caret";

        QPointer<WebView> m_owner;
        QPointer<Screen> m_screen;
        QMetaObject::Connection m_keysMoved;
        RepeatingTimer m_caretWatch;
        SelfMovingReport m_caretReport;
    };

    class Page : public QWebEnginePage {
    public:
        Page(QWebEngineProfile* profile, WebView* owner) : QWebEnginePage(profile), m_owner(owner) {}

    protected:
        bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
        {
            const WebNavigationType kind = webViewNavigationType(type);
            const bool go = m_owner && m_owner->shouldStart(url, kind, isMainFrame);
            if (go && isMainFrame && m_owner)
                m_owner->d->navigation = {url, kind};
            return go;
        }
        void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                      const QString& source) override
        {
            const QString& mark = webViewForeignLinkMark();
            if (!message.startsWith(mark)) {
                QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
                return;
            }
            // Told after this call returns: the delegate may end the view.
            const QString link = message.mid(mark.size());
            if (m_owner)
                QMetaObject::invokeMethod(m_owner, [owner = m_owner, link] {
                    if (owner)
                        owner->foreignLinkClicked(link);
                }, Qt::QueuedConnection);
        }

    private:
        QPointer<WebView> m_owner;
    };

    // The engine's widget fills `holder`, which is never a window of its
    // own: on a real display its native window shows inside `container`, a
    // child of a screen's surface (see placeEngine). The engine composes its
    // page with GL, and a window with such a widget anywhere among its
    // widgets composes all its widgets through GL for good, a whole-window
    // copy on every repaint: in a native window of its own only the page
    // pays that. Elsewhere the holder is the container. All go with the web
    // view, or with the surface the container sits on when that goes first
    // (at the program's end).
    QPointer<QWebEngineView> view;
    QPointer<QWidget> holder;
    QPointer<QWidget> container;
    Page* page = nullptr; // owned by the view
    RepeatingTimer timeout;
    // Follows the view's place and what the screen draws over it: placed
    // again after each paint of the screen the view is on (once for any
    // number of paints). A move, a change of what shows and anything drawn
    // over the view all paint the screen there.
    QPointer<Screen> watchedScreen;
    QMetaObject::Connection painted;
    bool placeQueued = false;
    // The widget shows the whole view: the surface need not draw the page under it.
    bool live = false;
    // The widget shows part of the view (masked where the screen draws over
    // it): the surface's copy of the page must follow what the engine draws.
    bool masked = false;
    bool copying = false; // pagePicture() is grabbing the engine's widget
    bool copyQueued = false;
    // Tells the view of each paint of the engine's widgets while it is masked.
    std::unique_ptr<QObject> paintWatch;
    // Lends the screen's keys to the page after a press in it.
    std::unique_ptr<KeyRoute> keyRoute;
    // The top frame's navigation under way, as it was let go.
    struct Navigation {
        QUrl url;
        WebNavigationType type = WebNavigationType::Other;
    } navigation;
    // The load that failed, while the view shows that it did.
    struct Failure {
        QUrl url;
        bool formSubmitted = false;
    };
    std::optional<Failure> failure;
    QPointer<View> failureTip;
    bool loading = false;
    bool timedOut = false;
    bool endTold = false; // a time-out told the end before the engine did
    QString pendingError;
};

void WebView::prepareEngine()
{
    bool made = false;
    QWebEngineProfile* profile = webViewSharedProfile(&made);
    if (!made)
        return;
    qCDebug(lcUi) << "web engine started ahead of the first page";
    webViewStartPageProcess(profile);
}

void WebView::prepareEngineWhenQuiet(double seconds)
{
    Screen* screen = Screen::mainScreen();
    // Restarted by every paint of the screen: it ends a quiet while after the last.
    auto* quiet = new QTimer(screen);
    quiet->setSingleShot(true);
    quiet->setInterval(int(seconds * 1000));
    connect(screen, &Screen::painted, quiet, qOverload<>(&QTimer::start));
    connect(quiet, &QTimer::timeout, quiet, [quiet, screen] {
        const auto windows = screen->windows();
        if (std::any_of(windows.begin(), windows.end(), [](Window* w) { return w->activeTouchCount() > 0; })) {
            quiet->start();
            return;
        }
        prepareEngine();
        quiet->deleteLater();
    });
}

WebView::WebView(const Rect& frame) : View(frame), d(std::make_unique<Engine>())
{
    webViewChooseDrawing();
    QWidget* surface = Screen::mainScreen()->surface();
    const bool ownWindow = webViewPlatformEmbedsWindows();
    // Where the platform cannot show a window inside another, the holder is
    // a plain child of the surface: nothing composes with GL there.
    d->holder = new QWidget(ownWindow ? nullptr : surface);
    auto* layout = new QVBoxLayout(d->holder);
    layout->setContentsMargins(0, 0, 0, 0);
    d->view = new QWebEngineView(d->holder);
    layout->addWidget(d->view);
    d->container = d->holder;
    if (ownWindow) {
        d->holder->setAttribute(Qt::WA_NativeWindow);
        // A widget of the kind the engine shows its page in (never shown)
        // makes the holder's window one that composes it from the start:
        // when the engine adds its own on the first load, a window made for
        // plain painting would be made anew, and the new one would no longer
        // be the container's.
        (new QQuickWidget(d->holder))->hide();
        d->holder->winId();
        d->container = QWidget::createWindowContainer(d->holder->windowHandle(), surface);
        // The container takes the holder's window with it: the holder goes too.
        connect(d->container, &QObject::destroyed, d->holder, [holder = d->holder] { delete holder.data(); });
    }
    d->keyRoute = std::make_unique<Engine::KeyRoute>(this);
    d->keyRoute->watchPage(d->holder);
    d->keyRoute->watch(Screen::mainScreen());
    d->page = new Engine::Page(webViewSharedProfile(), this);
    d->page->setParent(d->view);
    d->view->setPage(d->page);
    d->holder->resize(qMax(1, int(frame.width())), qMax(1, int(frame.height())));
    connect(d->page, &QWebEnginePage::loadStarted, this, [this] { loadStarted(); });
    // The end of a load (it follows the engine's loadFinished, with its
    // reason). A load the engine failed (not one stopped or refused) is
    // logged, and the view says so in place of the page before its
    // delegate hears of it.
    connect(d->page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            return;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            loadEnded(true, QString());
            return;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            qCWarning(lcUi).noquote() << "web page failed:" << platform::loggedAddress(info.url()) << "status"
                                      << info.errorCode() << info.errorString();
            // A status the service answered shows the service's own page.
            if (info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain)
                showFailure(info.url());
            break;
        default:
            break;
        }
        loadEnded(false, QStringLiteral("The page could not be loaded."));
    });
    connect(d->page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                qCWarning(lcUi) << "a web page's process ended, status" << int(status) << "code" << code;
                if (d->loading)
                    loadEnded(false, QStringLiteral("The page's process ended."));
            });
    connect(d->page, &QWebEnginePage::urlChanged, this, [this] {
        if (d->loading)
            d->timeout.invalidate();
    });
    // A repaint of the view's place once the engine has drawn something new.
    connect(d->view, &QWebEngineView::loadProgress, this, [this](int) { setNeedsDisplay(); });
    // Masked, the view's place is painted again after each paint of the
    // engine's widgets (the page first drawn, a script's change), so that
    // what the surface shows of the page around a cover is the page now.
    d->paintWatch = std::make_unique<Engine::PaintWatch>(this);
    d->view->installEventFilter(d->paintWatch.get());
    placeEngine();
}

WebView::~WebView()
{
    d->keyRoute->release();
    d->timeout.invalidate();
    QObject::disconnect(d->painted);
    if (QWebEngineView* engine = d->view.data()) {
        d->page->disconnect(this);
        engine->disconnect(this);
    }
    // The holder first: a container left without a window must not see its
    // surface move.
    delete d->holder.data();
    delete d->container.data();
}

void WebView::setDelegate(WebViewDelegate* delegate, QObject* guard)
{
    m_delegate.set(delegate, guard);
}

void WebView::setDelegate(WebViewDelegate* delegate, platform::GuardRef guard)
{
    m_delegate.set(delegate, std::move(guard));
}

void WebView::foreignLinkClicked(const QString& link)
{
    // "1" or "0" for the frame, then the link as written.
    const QString text = link.mid(1);
    const QUrl url(text);
    if (!url.isValid() || !webViewIsForeignScheme(url.scheme()))
        return;
    shouldStart(url, WebNavigationType::LinkClicked, link.startsWith(QLatin1Char('1')), text);
}

bool WebView::shouldStart(const QUrl& url, WebNavigationType type, bool mainFrame, const QString& text)
{
    WebRequest request;
    request.url = url;
    request.text = text;
    request.mainFrame = mainFrame;
    if (url == m_request.url) {
        request.cachePolicy = m_request.cachePolicy;
        request.timeoutInterval = m_request.timeoutInterval;
    }
    QPointer<WebView> self(this);
    if (WebViewDelegate* delegate = m_delegate.get()) {
        const bool go = delegate->webViewShouldStart(this, request, type);
        return self && go && !webViewIsForeignScheme(url.scheme());
    }
    if (webViewIsForeignScheme(url.scheme())) {
        // Without a delegate, the client's own addresses go to the
        // application; the others are handed to the system.
        const QString address = request.urlText();
        if (Application::shared().isOwnURL(address))
            Application::shared().deliverURL(address);
        else
            Application::shared().openURL(address);
        return false;
    }
    return true;
}

void WebView::loadStarted()
{
    hideFailure();
    d->loading = true;
    d->endTold = false;
    d->timedOut = false;
    // A time-out is the wait for the page's answer, as a request's is: it
    // counts from the engine's start of the request (starting the page's
    // process can take seconds on a busy machine), and ends once the answer
    // has come (the page's address is committed).
    if (d->timeout.isValid())
        startTimeout(m_request.timeoutInterval);
    if (WebViewDelegate* delegate = m_delegate.get())
        delegate->webViewDidStartLoad(this);
}

void WebView::loadEnded(bool ok, const QString& error)
{
    // The end of a load that timed out has been told already.
    if (d->endTold) {
        d->endTold = false;
        return;
    }
    d->loading = false;
    d->timeout.invalidate();
    setNeedsDisplay();
    const QString failure = d->timedOut ? QStringLiteral("The request timed out.") : ok ? QString() : error;
    // The engine's own failures are logged as it reports them (loadingChanged).
    if (d->timedOut)
        qCWarning(lcUi).noquote() << "web page failed:" << platform::loggedAddress(d->page->requestedUrl()) << failure;
    WebViewDelegate* delegate = m_delegate.get();
    if (!delegate)
        return;
    if (failure.isEmpty())
        delegate->webViewDidFinishLoad(this);
    else
        delegate->webViewDidFailLoad(this, failure);
}

void WebView::startTimeout(double seconds)
{
    d->timeout.invalidate();
    if (seconds <= 0)
        return;
    d->timeout.start(seconds, [this] {
        if (!d->loading)
            return;
        d->timedOut = true;
        showFailure(d->page->requestedUrl());
        loadEnded(false, QString());
        d->endTold = true;
        d->page->triggerAction(QWebEnginePage::Stop);
    }, false);
}

bool WebView::loadRequest(const WebRequest& request)
{
    m_request = request;
    if (!request.url.isValid() || request.url.isEmpty())
        return false;
    // Addresses come from the service's answers: a local file, a page given
    // as text or a script must not open in the client's view.
    if (!platform::isWebAddress(request.url)) {
        qCWarning(lcUi).noquote() << "web page refused, not a web address:" << platform::loggedAddress(request.url);
        d->timeout.invalidate();
        // Told later, as the engine tells a failure: the delegate may end the view.
        QMetaObject::invokeMethod(this, [self = QPointer<WebView>(this)] {
            if (!self)
                return;
            if (WebViewDelegate* delegate = self->m_delegate.get())
                delegate->webViewDidFailLoad(self, QStringLiteral("The address is not a web page's."));
        }, Qt::QueuedConnection);
        return false;
    }
    load(request);
    return true;
}

void WebView::load(const WebRequest& request)
{
    hideFailure();
    m_request = request;
    startTimeout(request.timeoutInterval);
    QWebEngineHttpRequest load(request.url);
    // A load that must not be answered from a cached copy asks the way a
    // browser's forced reload does.
    if (request.cachePolicy == WebCachePolicy::ReloadIgnoringLocalCacheData) {
        load.setHeader("Cache-Control", "no-cache");
        load.setHeader("Pragma", "no-cache");
    }
    d->page->load(load);
}

void WebView::loadHTMLString(const QString& html, const QUrl& baseURL)
{
    hideFailure();
    m_request = WebRequest();
    m_request.url = baseURL;
    d->timeout.invalidate();
    d->page->setHtml(html, baseURL);
}

void WebView::loadFile(const QString& path)
{
    WebRequest request;
    request.url = QUrl::fromLocalFile(path);
    request.timeoutInterval = 0;
    load(request);
}

void WebView::stopLoading()
{
    d->timeout.invalidate();
    d->page->triggerAction(QWebEnginePage::Stop);
}

void WebView::reload()
{
    if (d->failure) {
        retryFailedLoad();
        return;
    }
    startTimeout(m_request.timeoutInterval);
    d->page->triggerAction(QWebEnginePage::Reload);
}

void WebView::goBack()
{
    d->page->history()->back();
}

void WebView::goForward()
{
    d->page->history()->forward();
}

bool WebView::canGoBack() const
{
    return d->page->history()->canGoBack();
}

bool WebView::canGoForward() const
{
    return d->page->history()->canGoForward();
}

bool WebView::isLoading() const
{
    return d->loading;
}

QUrl WebView::url() const
{
    return d->page->url();
}

QString WebView::title() const
{
    return d->page->title();
}

void WebView::evaluateJavaScript(const QString& script, std::function<void(const QString&)> done)
{
    QPointer<WebView> self(this);
    d->page->runJavaScript(script, [self, done = std::move(done)](const QVariant& result) {
        if (self && done)
            done(result.isValid() ? result.toString() : QString());
    });
}

void WebView::documentTitle(std::function<void(const QString&)> done)
{
    evaluateJavaScript(QStringLiteral("document.title"), std::move(done));
}

void WebView::setScalesPageToFit(bool on)
{
    m_scalesPageToFit = on;
    // Pages are laid out for the tablet's 1024-point width: scaled down to
    // the view's width when it is narrower.
    const double width = bounds().width();
    d->page->setZoomFactor(on && width > 0 && width < 1024 ? width / 1024.0 : 1.0);
}

void WebView::setScrollEnabled(bool on)
{
    m_scrollEnabled = on;
    d->page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, on);
    d->page->runJavaScript(on ? QStringLiteral("document.documentElement.style.overflow='';")
                              : QStringLiteral("document.documentElement.style.overflow='hidden';"));
}

QImage WebView::pagePicture() const
{
    if (!d->view)
        return QImage();
    d->copying = true;
    QImage picture = d->view->grab().toImage();
    d->copying = false;
    return picture;
}

void WebView::drawRect(QPainter& painter, const Rect& rect)
{
    View::drawRect(painter, rect);
    // A failed load shows no page: the tip lies over the view.
    if (d->failureTip)
        return;
    // Under the live widget the surface's paint never shows: the page's
    // picture is taken only where it does (the widget out of sight or
    // masked, the view turned or scaled) and for pictures of the screen.
    if (d->live && drawsOnSurface(painter))
        return;
    const QImage picture = pagePicture();
    if (!picture.isNull())
        painter.drawImage(QRectF(0, 0, bounds().width(), bounds().height()), picture);
}

void WebView::showFailure(const QUrl& url)
{
    if (!url.isValid() || url.isEmpty())
        return;
    const bool formSubmitted = d->navigation.type == WebNavigationType::FormSubmitted && d->navigation.url == url;
    d->failure = Engine::Failure{url, formSubmitted};
    if (!d->failureTip) {
        QPointer<WebView> self(this);
        View* tip = platform::service<WebFailureTipMaker>()->makeFailureTip(bounds(), [self] {
            if (self)
                self->retryFailedLoad();
        });
        if (tip) {
            tip->setFrame(bounds());
            tip->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
            addSubview(tip);
            d->failureTip = tip;
        }
    } else {
        bringSubviewToFront(d->failureTip);
    }
    // The page goes out of sight while the tip shows in its place.
    setNeedsDisplay();
    placeEngine();
}

void WebView::hideFailure()
{
    d->failure.reset();
    if (!d->failureTip)
        return;
    // The tip's own retry may be what hides it: it goes once that press is over.
    View* tip = d->failureTip.data();
    d->failureTip = nullptr;
    tip->removeFromSuperview();
    tip->deleteLater();
    setNeedsDisplay();
    placeEngine();
}

// A form whose submission failed is still on the page as the user left it:
// it is submitted again. Any other load is asked again, with the request's
// cache policy and time-out where it was the view's own request.
void WebView::retryFailedLoad()
{
    if (!d->failure)
        return;
    const Engine::Failure failed = *d->failure;
    if (failed.formSubmitted) {
        hideFailure();
        // Where the page no longer holds the form, it shows again as it is.
        d->page->runJavaScript(QStringLiteral("typeof %1 === 'function' && %1()").arg(QLatin1String(kWebViewResendForm)),
                               QWebEngineScript::ApplicationWorld, [](const QVariant&) {});
        return;
    }
    WebRequest request = m_request;
    if (request.url != failed.url) {
        request.url = failed.url;
        request.text.clear();
        request.cachePolicy = WebCachePolicy::UseProtocolCachePolicy;
    }
    load(request);
}

bool WebView::hasFailed() const
{
    return d->failure.has_value();
}

View* WebView::failureTip() const
{
    return d->failureTip.data();
}

bool WebView::drawsOnSurface(const QPainter& painter) const
{
    Window* win = window();
    Screen* screen = win ? win->screen() : nullptr;
    return screen && screen->hasSurface() && painter.device() == static_cast<QPaintDevice*>(screen->surface());
}

void WebView::didMoveToWindow()
{
    placeEngine();
}

void WebView::boundsSizeChanged(Size oldSize)
{
    Q_UNUSED(oldSize);
    if (m_scalesPageToFit)
        setScalesPageToFit(true);
    placeEngine();
}

// The engine's container is always a child of a screen's surface, so
// nothing of a page ever shows as a window of its own (a top-level widget,
// even one marked not to show, gets mapped on a real display by the engine
// and stays over everything there). While the view and all its superviews
// are shown in a window it sits over the view's place on that screen's
// surface; otherwise it waits on the surface beside its visible area, out
// of sight and out of reach of touches, where pages still load (and draw
// once the surface is shown).
//
// A child window shows above all its parent paints, so where the screen
// draws something over the view (a button on the page, an alert and its
// dimming, the status bar) the page's window is masked out: the surface
// shows the page's picture there with what lies over it, and touches there
// reach the screen. Covered whole, the page waits out of sight.
void WebView::placeEngine()
{
    d->placeQueued = false;
    QWidget* placed = d->container.data();
    QWidget* holder = d->holder.data();
    if (!placed || !holder || !d->view)
        return;
    const int width = qMax(1, int(bounds().width()));
    const int height = qMax(1, int(bounds().height()));
    // A failed load's tip shows in the page's place.
    bool shown = window() != nullptr && !d->failureTip;
    for (const View* v = this; shown && v; v = v->superview())
        shown = !v->isHidden() && v->alpha() > 0.01;
    Window* win = window();
    Screen* screen = win ? win->screen() : nullptr;
    // Watched before its surface is made too: the surface's first paint places the widget.
    watchScreen(screen);
    if (screen && !screen->hasSurface())
        screen = nullptr;
    shown = shown && screen;
    QWidget* host = screen ? screen->surface() : Screen::mainScreen()->surface();
    if (placed->parentWidget() != host)
        placed->setParent(host);
    d->keyRoute->watch(screen ? screen : Screen::mainScreen());
    // Beside the surface's visible area, above and to the left of it.
    const auto outOfSight = [](QSize size) { return QRect(QPoint(-size.width() - 64, -size.height() - 64), size); };
    QRect target = outOfSight(QSize(width, height));
    QRegion open(QRect(0, 0, width, height));
    if (shown) {
        const Rect inWindow = convertRectToView(bounds(), nullptr);
        const Rect onScreen(inWindow.x() + win->frame().x(), inWindow.y() + win->frame().y(), inWindow.width(),
                            inWindow.height());
        target = screen->surfaceRect(onScreen);
        open = QRegion(QRect(QPoint(0, 0), target.size()));
        std::vector<Rect> above;
        if (screen->areasDrawnOver(this, above))
            for (const Rect& r : above)
                open -= screen->surfaceRect(r).translated(-target.topLeft());
        if (open.isEmpty()) {
            shown = false;
            target = outOfSight(target.size());
            open = QRegion(QRect(QPoint(0, 0), target.size()));
        }
    }
    const bool moved = placed->geometry() != target;
    if (moved)
        placed->setGeometry(target);
    // An empty mask is none: the widget is masked only where it is covered in part.
    const bool whole = open == QRegion(QRect(QPoint(0, 0), target.size()));
    bool masked = false;
    bool reshaped = false;
    if (whole) {
        if (!holder->mask().isEmpty()) {
            holder->clearMask();
            reshaped = true;
        }
    } else if (holder->mask() != open) {
        holder->setMask(open);
        masked = reshaped = true;
    }
    // What the mask opens is painted again whole: drawn in software, the
    // widget that shows the engine's page repaints only what the page last
    // changed, and where a cover lay it would keep what was there before.
    if (reshaped)
        for (auto* shows : d->view->findChildren<QQuickWidget*>())
            shows->update();
    // Where the widget no longer shows the page, the surface draws its picture.
    const bool live = shown && whole;
    if ((d->live && !live) || masked)
        setNeedsDisplay();
    d->live = live;
    // Out of sight, the page gives the screen's keys back.
    if (!shown)
        d->keyRoute->release();
    d->masked = shown && !whole;
    if (!placed->isVisibleTo(host))
        placed->show();
    // Over the surface's other children (another page's engine) where it shows.
    if (shown && moved) {
        placed->raise();
        if (QWindow* page = holder->windowHandle())
            page->raise();
    }
}

void WebView::watchScreen(Screen* screen)
{
    if (d->watchedScreen == screen)
        return;
    QObject::disconnect(d->painted);
    d->watchedScreen = screen;
    if (!screen)
        return;
    d->painted = connect(screen, &Screen::painted, this, [this] {
        if (d->placeQueued)
            return;
        d->placeQueued = true;
        QMetaObject::invokeMethod(this, [this] { placeEngine(); }, Qt::QueuedConnection);
    });
}

} // namespace platform::ui
