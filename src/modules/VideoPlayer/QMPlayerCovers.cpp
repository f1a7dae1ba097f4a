#include "modules/VideoPlayer/QMPlayerCovers.h"

#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/View.h"

#include <algorithm>

QMPlayerCovers::~QMPlayerCovers()
{
    for (Cover& laid : m_panels)
        QObject::disconnect(laid.gone);
}

void QMPlayerCovers::cover(platform::ui::View* panel)
{
    if (!panel || std::any_of(m_panels.begin(), m_panels.end(), [panel](const Cover& c) { return c.panel == panel; }))
        return;
    // A panel deleted without being lifted: lifted on the next pass of the
    // main loop, once it is gone.
    m_panels.push_back({panel, QObject::connect(panel, &QObject::destroyed, [] { changedOnNextPass(); })});
    changed();
    // Laid as it is put on the screen, before or after: looked at again
    // once it is there.
    changedOnNextPass();
}

void QMPlayerCovers::lift(platform::ui::View* panel)
{
    const auto found =
        std::find_if(m_panels.begin(), m_panels.end(), [panel](const Cover& c) { return c.panel == panel; });
    if (!panel || found == m_panels.end())
        return;
    QObject::disconnect(found->gone);
    m_panels.erase(found);
    changed();
}

bool QMPlayerCovers::covers(const platform::ui::View* shown) const
{
    if (!shown)
        return false;
    return std::any_of(m_panels.begin(), m_panels.end(), [shown](const Cover& laid) {
        const platform::ui::View* panel = laid.panel.data();
        // A panel on a page that went out of sight (the search overlay
        // under a detail page pushed over its page) covers nothing there.
        return panel && panel->window() && !panel->isHidden() && panel != shown && !shown->isDescendantOfView(panel);
    });
}

bool QMPlayerCovers::isEmpty() const
{
    return std::none_of(m_panels.begin(), m_panels.end(), [](const Cover& laid) { return !laid.panel.isNull(); });
}

void QMPlayerCovers::changedOnNextPass()
{
    platform::mainthread::async([] {
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QMPlayerCoversDidChangeNotification));
    });
}

void QMPlayerCovers::changed()
{
    m_panels.erase(
        std::remove_if(m_panels.begin(), m_panels.end(), [](const Cover& laid) { return laid.panel.isNull(); }),
        m_panels.end());
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QMPlayerCoversDidChangeNotification));
}
