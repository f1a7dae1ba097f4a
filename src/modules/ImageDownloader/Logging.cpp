/*
 * Defines the picture log category, with warnings and above enabled by default.
 */
#include "modules/ImageDownloader/Logging.h"

Q_LOGGING_CATEGORY(lcImages, "nimb.images", QtWarningMsg)
