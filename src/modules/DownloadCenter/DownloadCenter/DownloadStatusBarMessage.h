#pragma once
// The engine's download-finished message: the status bar's message window
// (modules/Utility/Classes/QVStatusBarOverlay). Main thread only.
#include "modules/DownloadCenter/DownloadCenter/DownloadEngineNeighbours.h"

class DownloadStatusBarMessage : public DownloadFinishedMessage {
public:
    void showDownloadSuccessedWithVideoTitle(const QString& title, const QString& aid, const QString& vid,
                                             double duration) override;
};
