/*
 * Turns a task's running state into a closure over one of two owned workers, one for fetching and
 * one for merging.
 */
#include "modules/DownloadCenter/DownloadCenter/DownloadEngineStages.h"

#include "modules/DownloadCenter/DownloadCenter/DownloadMerge.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadTransfer.h"

// The transfer holds on to the merge it is given, so m_merge must stay declared before m_transfer.
DownloadEngineStages::DownloadEngineStages()
    : m_merge(std::make_unique<DownloadMerge>()), m_transfer(std::make_unique<DownloadTransfer>(*m_merge))
{
}

// Defined here because unique_ptr needs the complete worker types, which the header only declares.
DownloadEngineStages::~DownloadEngineStages() = default;

DownloadStageOperation DownloadEngineStages::downloadOperation(int runningState) const
{
    switch (runningState) {
    case DownloadTaskRunningStatePlayInfo:
        // Captures this, so the operation must not outlive the stages object.
        return [this](DownloadManager& manager, const DownloadTaskPtr& task) {
            m_transfer->downloadURLListForTask(manager, task);
        };
    case DownloadTaskRunningStateTransfer:
        return [this](DownloadManager& manager, const DownloadTaskPtr& task) { m_transfer->downloadFile(manager, task); };
    case DownloadTaskRunningStateMerge:
        return [this](DownloadManager& manager, const DownloadTaskPtr& task) {
            m_merge->mergeSegmentedTask(manager, task);
        };
    default:
        return {};
    }
}

void DownloadEngineStages::mergeAllAvailableTasks(DownloadManager& manager)
{
    m_merge->mergeAllAvailableTasks(manager);
}
