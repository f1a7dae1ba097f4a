/*
 * Defines the logging category with warnings as its default threshold.
 */
#include "modules/DebugCenter/Logging.h"

Q_LOGGING_CATEGORY(lcDebugCenter, "nimb.debugcenter", QtWarningMsg)
