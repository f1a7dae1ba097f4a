#pragma once
// Witnesses to wait for with runUntil() in tests of screens that run on the
// real clock: that the animations of a view and of all under it have ended,
// and that the platform's scheduler has reached a moment after now (header
// only: the tests that use them link the kit; the support library does not).
#include "platform/foundation/Scheduler.h"
#include "platform/ui/View.h"
#include "support/TestEnvironment.h"

#include <QPointer>

#include <memory>

namespace testing_support {

// Whether no animation of the kit (a fade, a slide) runs on `view` or on a
// view under it. One that repeats for ever never ends: ask of the view that
// fades, not of a screen that holds a spinner. A whole-view transition (a
// card turning over) is not an animation of its views: its end is on the
// scheduler (see runUntilSchedulerPasses).
inline bool animationsEnded(const platform::ui::View* view)
{
    if (!view)
        return true;
    if (view->hasRunningAnimations())
        return false;
    for (const platform::ui::View* s : view->subviews())
        if (!animationsEnded(s))
            return false;
    return true;
}

// Runs the main loop until the animations under `view` have ended (or the
// view is gone); whether they did within the limit.
inline bool runUntilAnimationsEnd(platform::ui::View* view, int timeoutMs = 5000)
{
    const QPointer<platform::ui::View> watched(view);
    return runUntil([&] { return animationsEnded(watched.data()); }, timeoutMs);
}

// Runs the main loop until a call put on the platform's scheduler now, due
// `seconds` later, has run: the scheduler runs its calls in the order they
// fall due, so every call the code put there due sooner has run before it,
// and every moment the code measures on the platform clock up to then (a
// tap counting as a second one, a delayed play) has passed. For the real
// clock only: on a virtual one, advance it instead.
inline bool runUntilSchedulerPasses(double seconds, int timeoutMs = 5000)
{
    const auto reached = std::make_shared<bool>(false);
    platform::Scheduler::shared().schedule(seconds, [reached] { *reached = true; });
    return runUntil([&] { return *reached; }, timeoutMs);
}

} // namespace testing_support

// Witnesses of the network work behind a screen: the pictures its views
// asked for, and the requests of the client's request engine
// (runUntilRequestsEnd, in RequestWaits.h).
#include "modules/ImageDownloader/QVWebImageCache.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/web/WebView.h"
#include "support/RequestWaits.h"

namespace testing_support {

// Whether no picture is on its way through the shared picture cache: every
// one asked for has reached those waiting for it, failed, or was dropped
// when nobody waited for it any more (its download stopped).
inline bool picturesArrived()
{
    QVWebImageCache* cache = QVWebImageCache::sharedIfMade();
    return !cache || (cache->pendingCount() == 0 && cache->loader().pendingRequestCount() == 0);
}

// Runs the main loop until picturesArrived(); whether it did within the limit.
inline bool runUntilPicturesArrive(int timeoutMs = 10000)
{
    return runUntil([] { return picturesArrived(); }, timeoutMs);
}

// Runs the main loop until the page of `web` has loaded whole (its pictures
// too) and the engine has drawn two frames of it since it was asked: a
// picture of the screen then shows the page as it is now. Whether it did
// within the limit (false too when the web view goes).
inline bool runUntilPageDrawn(platform::ui::WebView* web, int timeoutMs = 15000)
{
    // Each wait marks the page with a key of its own: an earlier mark says
    // nothing of what changed since.
    static int lastKey = 0;
    const QString script = QStringLiteral(
        "(function (key) {"
        "  if (document.readyState !== 'complete') return '';"
        "  const marks = window.__drawnMarks || (window.__drawnMarks = {});"
        "  if (!(key in marks)) {"
        "    marks[key] = false;"
        "    requestAnimationFrame(() => requestAnimationFrame(() => { marks[key] = true; }));"
        "  }"
        "  return marks[key] ? 'drawn' : '';"
        "})(%1)").arg(++lastKey);
    const QPointer<platform::ui::WebView> watched(web);
    const auto drawn = std::make_shared<bool>(false);
    const auto asking = std::make_shared<bool>(false);
    return runUntil([&] {
        if (!watched)
            return false;
        if (!*drawn && !*asking) {
            *asking = true;
            watched->evaluateJavaScript(script, [drawn, asking](const QString& answer) {
                *drawn = answer == QLatin1String("drawn");
                *asking = false;
            });
        }
        return *drawn && !watched->pagePicture().isNull();
    }, timeoutMs);
}

} // namespace testing_support
