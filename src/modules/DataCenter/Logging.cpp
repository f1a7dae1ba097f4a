/*
 * Defines the module's logging category, which by default passes warnings and anything more
 * severe.
 */
#include "modules/DataCenter/Logging.h"

Q_LOGGING_CATEGORY(lcDataCenter, "nimb.datacenter", QtWarningMsg)
