/*
 * Defines the logging category, with warning as its default lowest level.
 */
#include "modules/ActionCenter/Logging.h"

Q_LOGGING_CATEGORY(lcActionCenter, "nimb.actioncenter", QtWarningMsg)
