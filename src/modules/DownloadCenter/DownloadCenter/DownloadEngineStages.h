#pragma once
// The engine's real stage work, installed as the `DownloadStages` service:
// running state 0 fetches the play information and 1 transfers the files
// (DownloadTransfer.h), 2 joins the segments (DownloadMerge.h).
//
// Main thread only.
#include "modules/DownloadCenter/DownloadCenter/DownloadEngineNeighbours.h"

#include <memory>

class DownloadMerge;
class DownloadTransfer;

class DownloadEngineStages : public DownloadStages {
public:
    DownloadEngineStages();
    ~DownloadEngineStages() override;

    DownloadStageOperation downloadOperation(int runningState) const override;
    void mergeAllAvailableTasks(DownloadManager& manager) override;

    DownloadTransfer& transfer() const { return *m_transfer; }
    DownloadMerge& merge() const { return *m_merge; }

private:
    std::unique_ptr<DownloadMerge> m_merge;
    std::unique_ptr<DownloadTransfer> m_transfer;
};
