/*
 * Defines the media layer's log category, silent below warnings by default.
 */
#include "platform/media/Logging.h"

Q_LOGGING_CATEGORY(lcMedia, "nimb.media", QtWarningMsg)
