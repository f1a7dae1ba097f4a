#pragma once
// What the board's time line and the history page's list share: the
// records grouped by day, the view models of a history-list answer, the
// removal the user centre is handed, the finished-download lookup and the
// one-line labels of their rows. Main thread only.
#include "Class/Model/PlayRecording/PRPlayRecordingItem.h"
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"

#include <QColor>
#include <QVariantList>

namespace platform::ui {
class Label;
}

// The colours of the record rows: titles, details and the progress mark.
inline const QColor kPlayRecordingDarkGrey(62, 63, 66);
inline const QColor kPlayRecordingGrey(128, 129, 132);
inline const QColor kPlayRecordingRed(190, 52, 44);

// The sections of a list: the day groups in key order ("0", "1", "2").
struct PlayRecordingDays {
    QMap<QString, QList<PRPlayRecordingItemPtr>> groups;
    QStringList keys;

    // Groups the records anew against today's reference (each record's day set).
    void regroup(const QList<PRPlayRecordingItemPtr>& records);
    QList<PRPlayRecordingItemPtr> section(int index) const;
    void clear();
};

// A page of a history listing as the lists read it: the view models of its
// records (none for a failure), how many records the page held before the
// repeats of albums shown on earlier pages were folded away (0: the source
// has no more), and the listing's total of entries (0 when not known).
struct PlayRecordingPage {
    QList<PRPlayRecordingItemPtr> items;
    qint64 answered = 0;
    qint64 total = 0;

    // Folded to nothing: every record belonged to an album shown already.
    bool foldedAway() const { return items.isEmpty() && answered > 0; }
};
PlayRecordingPage playRecordingPageOfAnswer(const ResponseItemPtr& response);
// One {"sid", "vid"} dictionary a record, in order, for removeHistoryRecords.
QVariantList playRecordingRemovals(const QList<PRPlayRecordingItemPtr>& items);
// Whether the download engine holds a finished download of the video.
bool playRecordingVideoIsDownloaded(int videoID);
// Shows or hides the edit state on each visible row of the table that is a Row.
template <class Row, class Table>
void playRecordingShowEditState(Table& table, bool on)
{
    for (auto* cell : table.visibleCells())
        if (auto* row = qobject_cast<Row*>(cell))
            row->showEditState(on);
}
// A clear one-line label cut at its tail, in the system font.
platform::ui::Label* playRecordingLabel(double size, const QColor& colour);
