#pragma once
// The groups the download page shows as tiles: every task that shows as a
// single video is a group of its own, the other tasks are gathered by album
// in the order each album first occurs, and each album's group is sorted by
// play order (highest first for variety albums).
//
// The snapshot is taken on the main thread, where the engine changes its
// list and its tasks: it copies the list and the few facts the grouping
// reads. The grouping itself reads only the snapshot, so it may run on any
// thread while the engine goes on changing the tasks.
#include "modules/DownloadCenter/DownloadCenter/DownloadTask.h"

#include <QList>

struct DownloadPageTaskFacts {
    DownloadTaskPtr task;
    bool showsAsSingleVideo = false;
    qint64 categoryID = 0;
    qint64 playOrder = 0;
    qint64 videoTypeID = 0;
};

struct DownloadPageSnapshot {
    DownloadTaskList tasks;
    QList<DownloadPageTaskFacts> facts;
};

namespace DownloadPageGroups {

// Main thread only.
DownloadPageSnapshot takeSnapshot(const DownloadTaskList& tasks);
// Any thread; reads only the snapshot.
QList<DownloadTaskList> categorize(const DownloadPageSnapshot& snapshot);

} // namespace DownloadPageGroups
