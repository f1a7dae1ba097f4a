/*
 * Defines the download log category, with warnings and above enabled by default.
 */
#include "modules/DownloadCenter/Logging.h"

Q_LOGGING_CATEGORY(lcDownload, "nimb.download", QtWarningMsg)
