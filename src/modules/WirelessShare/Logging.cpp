/*
 * Defines the share's logging category, with warnings and above enabled by default.
 */
#include "modules/WirelessShare/Logging.h"

Q_LOGGING_CATEGORY(lcShare, "nimb.share", QtWarningMsg)
