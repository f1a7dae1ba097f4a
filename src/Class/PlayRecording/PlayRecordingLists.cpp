/*
 * Holds the data steps shared by the history lists: it turns an answer into view models, groups
 * them into day sections and builds the removals sent back for deleted records. PlayRecordingDays
 * keeps groups and keys in step, and section reads through both.
 */
#include "Class/PlayRecording/PlayRecordingLists.h"

#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadManager.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

// Replaces both members together; when no grouping comes back, both end up empty.
void PlayRecordingDays::regroup(const QList<PRPlayRecordingItemPtr>& records)
{
    const auto grouped = PRPlayRecordingItem::groupByDay(records, PRPlayRecordingItem::dayGroupReferenceTime());
    groups = grouped ? grouped->groups : QMap<QString, QList<PRPlayRecordingItemPtr>>();
    keys = grouped ? grouped->sectionKeys : QStringList();
}

// An index outside the keys gives an empty section instead of failing.
QList<PRPlayRecordingItemPtr> PlayRecordingDays::section(int index) const
{
    return index >= 0 && index < keys.size() ? groups.value(keys.at(index)) : QList<PRPlayRecordingItemPtr>();
}

void PlayRecordingDays::clear()
{
    groups.clear();
    keys.clear();
}

PlayRecordingPage playRecordingPageOfAnswer(const ResponseItemPtr& response)
{
    PlayRecordingPage page;
    if (!response || response->returnCode != RequestReturnCodeSuccess)
        return page;
    const QVariantMap answer = response->responseData.toMap();
    // Entries that hold no history item are skipped.
    for (const QVariant& record : answer.value(QStringLiteral("historyList")).toList())
        if (const auto history = record.value<HistoryItemPtr>())
            page.items << std::make_shared<PRPlayRecordingItem>(history);
    // The larger count wins. Three items with no reported count give 3, while no items and a
    // reported count of 20 give 20, which foldedAway recognises.
    page.answered = std::max<qint64>(page.items.size(), answer.value(QStringLiteral("historyPageRecords")).toLongLong());
    page.total = answer.value(QStringLiteral("historyTotalCount")).toLongLong();
    return page;
}

QVariantList playRecordingRemovals(const QList<PRPlayRecordingItemPtr>& items)
{
    QVariantList removals;
    for (const PRPlayRecordingItemPtr& item : items)
        removals << QVariantMap{{QStringLiteral("sid"), item->categoryID}, {QStringLiteral("vid"), item->videoID}};
    return removals;
}

bool playRecordingVideoIsDownloaded(int videoID)
{
    const DownloadTaskPtr task = DownloadManager::sharedInstance().getDownloadTaskByVideoID(videoID);
    // A task that exists but has not finished counts as not downloaded.
    return task && task->downloadState == DownloadTaskStateFinished;
}

// The label comes back without a parent or a frame, so the caller has to place it.
Label* playRecordingLabel(double size, const QColor& colour)
{
    auto* label = new Label();
    label->setBackgroundColor(Qt::transparent);
    label->setFont(platform::ui::fonts::systemFont(size));
    label->setTextColor(colour);
    label->setNumberOfLines(1);
    label->setLineBreakMode(LineBreakMode::TailTruncation);
    return label;
}
