/*
 * Shows the download-finished message by passing the title, both ids and the duration unchanged to
 * the status bar overlay's static function.
 */
#include "modules/DownloadCenter/DownloadCenter/DownloadStatusBarMessage.h"

#include "modules/Utility/Classes/QVStatusBarOverlay/QVStatusBarOverlay.h"

void DownloadStatusBarMessage::showDownloadSuccessedWithVideoTitle(const QString& title, const QString& aid,
                                                                   const QString& vid, double duration)
{
    QVStatusBarOverlay::showDownloadSuccessedWithVideoTitle(title, aid, vid, duration);
}
