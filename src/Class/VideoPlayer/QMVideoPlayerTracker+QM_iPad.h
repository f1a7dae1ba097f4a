#pragma once
// The tablet's additions to the playback tracker: how the user started the
// current play (a play action code), and a debug report that turns a
// statistic dictionary into an entry of the statistics report viewer.
//
// Thread: main thread; the values are process-wide.
#include "modules/VideoPlayer/PlayerEngineNeighbours.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class QMVideoPlayerTracker;

namespace QM_iPad {

// Play action codes.
enum : int {
    QMPlayActionNone = 100000,         // nothing pending; set when the tablet player has loaded
    QMPlayActionFromPage = 100001,     // the player was presented by a page
    QMPlayActionUnused = 100002,
    QMPlayActionFromList = 100003,     // a video chosen from a list in the player
    QMPlayActionNextButton = 100004,
    QMPlayActionPreviousButton = 100005,
};

int playActionCode();
// Stores a code from 100001 to 100005; any other code is ignored. The item has no effect.
void videoPlayerActionTrack(QMVideoPlayerTracker& tracker, int code,
                            const std::optional<PlayerVideoFacts>& item = std::nullopt);
void actualSendPlayActionTracker(QMVideoPlayerTracker& tracker);

// Descriptions of statistic keys, kept only while the debug report switch is on.
void setTrackItem(const QString& key, const QString& description);
std::optional<QString> trackItemDescription(const QString& key);

// One entry of the statistics report viewer.
struct TrackReportCell {
    QString key;
    QVariant value;
    std::optional<QString> description;
};
struct TrackReportItem {
    QString key;
    std::optional<QString> description;
    QList<TrackReportCell> cells;
};

// The statistics report viewer, as the debug report uses it.
class TrackReportViewer {
public:
    virtual ~TrackReportViewer() = default;
    virtual void reportLogItem(const TrackReportItem& item) = 0;
    // Shows the entry at once.
    virtual void showLog(const TrackReportItem& item) = 0;
};
void setReportViewer(std::shared_ptr<TrackReportViewer> viewer);
std::shared_ptr<TrackReportViewer> reportViewer();

// With the debug switch on: a dictionary becomes a viewer entry (shown at
// once); anything else is shown in an alert titled `title`.
void reportLog(const QString& title, const QVariant& info);

// Forgets the code and the descriptions (between tests, with the services).
void resetForTests();

} // namespace QM_iPad
