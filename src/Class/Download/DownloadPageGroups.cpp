/*
 * Turns the flat task list into the page's tiles in two steps: takeSnapshot copies what the
 * grouping needs, and categorize works from that copy alone.
 */
#include "Class/Download/DownloadPageGroups.h"

#include <QHash>

#include <algorithm>

namespace DownloadPageGroups {

DownloadPageSnapshot takeSnapshot(const DownloadTaskList& tasks)
{
    DownloadPageSnapshot snapshot;
    snapshot.tasks = tasks;
    snapshot.facts.reserve(tasks.size());
    for (const auto& task : tasks) {
        // Null tasks get no facts, so facts can be shorter than tasks. Missing optional numbers
        // become 0.
        if (!task)
            continue;
        DownloadPageTaskFacts facts;
        facts.task = task;
        facts.showsAsSingleVideo = task->shouldShowAsSingalVideo();
        facts.categoryID = task->categoryID.value_or(0);
        facts.playOrder = task->videoPlayOrder.value_or(0);
        facts.videoTypeID = task->videoTypeID.value_or(0);
        snapshot.facts.append(facts);
    }
    return snapshot;
}

// With album 5 at orders 2 and 1 and a single video V between them, the result is the album as 1,
// 2 and then V.
QList<DownloadTaskList> categorize(const DownloadPageSnapshot& snapshot)
{
    constexpr qint64 kVarietyType = 7;
    QList<QList<DownloadPageTaskFacts>> groups;
    QHash<qint64, qsizetype> groupOfAlbum;
    for (const auto& facts : snapshot.facts) {
        if (facts.showsAsSingleVideo) {
            groups.append({facts});
            continue;
        }
        const auto found = groupOfAlbum.constFind(facts.categoryID);
        if (found != groupOfAlbum.constEnd()) {
            groups[*found].append(facts);
        } else {
            // Stores the index the new group is about to get; an index stays valid when the list
            // grows.
            groupOfAlbum.insert(facts.categoryID, groups.size());
            groups.append({facts});
        }
    }
    QList<DownloadTaskList> result;
    result.reserve(groups.size());
    for (auto& group : groups) {
        if (group.size() > 1) {
            const bool descending = group.first().videoTypeID == kVarietyType;
            // Stable, so tasks with equal play order keep their list order.
            std::stable_sort(group.begin(), group.end(), [descending](const auto& a, const auto& b) {
                return descending ? a.playOrder > b.playOrder : a.playOrder < b.playOrder;
            });
        }
        DownloadTaskList tasks;
        for (const auto& facts : group)
            tasks.append(facts.task);
        result.append(tasks);
    }
    return result;
}

} // namespace DownloadPageGroups
