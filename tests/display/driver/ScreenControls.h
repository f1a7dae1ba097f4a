#pragma once
// What can be tapped on the client's screen, as the client itself lists it
// (platform/ui/ControlsReport.h): the client, started with
// NIMB_CONTROLS_ON_SIGNAL=1, is sent SIGUSR1 and writes the list to its log.
//
//     const display::ScreenControls now = display::ScreenControls::ask(client);
//     for (const display::ScreenControl& c : now.controls) client.tap(c.at);
#include "driver/Waits.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <vector>

namespace display {

class DisplayedClient;

struct ScreenControl {
    // "button", "control", "field", "cell", "tap" (a tap recognizer's view)
    // or "view" (a view of the application's own that a tap reaches).
    QString kind;
    QString className;
    // Where a tap reaches it, and the part of it that shows (screen points).
    QPoint at;
    QRect area;
    QString text;

    // The same control in another list: its class and place (its text
    // may change as a carousel turns, and its width with it).
    bool sameAs(const ScreenControl& other) const
    {
        const QPoint apart = area.center() - other.area.center();
        return className == other.className
            && (area == other.area || (std::abs(apart.x()) < 24 && std::abs(apart.y()) < 24));
    }
    QString describe() const;
};

struct ScreenControls {
    // The pages shown (their controllers' classes) and the panels over
    // them, front first; the controls, front first.
    QStringList pages;
    QStringList panels;
    std::vector<ScreenControl> controls;
    // Whether the list came; failure() says why not.
    WaitResult came = WaitResult::ranOut(QStringLiteral("not asked"));

    // Asks the client for the list and waits for it.
    static ScreenControls ask(DisplayedClient& client, double seconds = 10);
    // What the screen shows, as pages and panels: equal when the same pages
    // and panels show, in any order.
    QStringList signature() const;
};

} // namespace display
