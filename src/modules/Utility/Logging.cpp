/*
 * Defines the module's logging category; debug and info messages are off by default.
 */
#include "modules/Utility/Logging.h"

Q_LOGGING_CATEGORY(lcUtility, "nimb.utility", QtWarningMsg)
