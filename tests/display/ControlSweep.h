#pragma once
// A sweep of every control of a page on a real display: the client lists
// what can be tapped on its screen (driver/ScreenControls.h), each control
// is tapped once at the point the list gives, and what followed is recorded:
// a page that appeared, an alert, a request the client sent, a video that
// plays, a field that edits, or a change of the screen outside what moves
// by itself. After each tap the page is brought back to how it started.
//
//     display::ControlSweep sweep(journey);
//     ASSERT_TRUE(sweep.start());
//     sweep.sweep({"home", [&] { return true; }, kCarousel});
//     sweep.printTable();
//
// A control that did nothing fails the journey unless its page lists it as
// inert, with the reason; so does one not found again to be tapped, unless
// its page says why, and a page none of whose own controls was tapped and
// seen to act (views that pass touches on and controls listed as inert or
// not reached do not count).
#include "driver/DisplayJourney.h"
#include "driver/ScreenControls.h"
#include "verdict/SweepVerdict.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace display {

struct SweptPage {
    QString name;
    // Brings the screen to the page: after the client's start (on the home
    // page), or from anywhere its tab bar shows. True once the page is there.
    std::function<bool()> open;
    // Where something moves by itself (a video, a carousel): not looked at.
    QRect moving;
    // A point where a tap closes what lies over the page (a board, a menu)
    // and does nothing else.
    QPoint neutral{600, 45};
    // Pages (controller classes, a regular expression) that may come and
    // go within it without leaving it: the personal centre's sections.
    QString variablePages;
    // Areas whose controls are swept on another page (the tab bar, the header).
    std::vector<QRect> sweptElsewhere;
    std::vector<InertControl> inert;
    // Readies the page before each tap and before it is brought back: shows
    // controls that hide by themselves, pauses a video that plays (empty:
    // nothing to do).
    std::function<void()> ready;
    // Whether the page still shows what it showed when its list was taken,
    // where its pages and panels cannot tell (another album in the same
    // detail page). Empty: they tell. A page that shows something else
    // is started anew.
    std::function<bool()> showsItsStart;
    // Controls that may not be on the page again when their turn comes,
    // and why (one that shows only for a while, an advert's skip offer,
    // gone once an earlier tap outlasted it). Any other control not found
    // again fails the journey.
    std::vector<InertControl> notReached;
};

class ControlSweep {
public:
    explicit ControlSweep(DisplayJourney& journey) : m_journey(journey) {}

    // Starts the client (listing its controls on request) and passes its
    // first launch; `moving`: where its first page moves by itself.
    bool start(const QStringList& arguments = {}, const QRect& moving = QRect());
    // Taps every control of the page once; a control that did nothing and
    // is not listed as inert, or was not reached and is not listed as such,
    // fails the journey, and so does a page none of whose own controls acted.
    void sweep(const SweptPage& page);
    // The table of every control swept so far and what followed, on standard output.
    void printTable() const;

private:
    using Result = SweepResult;
    struct Row {
        QString page;
        ScreenControl control;
        Result result = Result::Skipped;
        QString outcome;
        qint64 milliseconds = 0;
    };

    // Taps the control and tells what followed; empty when nothing did.
    QString tapAndSee(const SweptPage& page, const ScreenControl& control, QString* takenBy);
    // Back to the page as it started (its pages and panels). False when even
    // a new start of the client did not bring it back.
    // `tapped`: the control just tapped.
    bool restore(const SweptPage& page, const ScreenControls& start, const ScreenControl& tapped);
    bool restartOn(const SweptPage& page);
    // The pages and panels shown, without the page's variable ones.
    static QStringList signatureOf(const SweptPage& page, const ScreenControls& controls);

    DisplayJourney& m_journey;
    QStringList m_arguments;
    QRect m_startMoving;
    std::vector<Row> m_rows;
};

} // namespace display
