/*
 * Defines the logging category object that the header declares for other sources.
 */
#include "platform/ui/Logging.h"

Q_LOGGING_CATEGORY(lcUi, "nimb.ui", QtWarningMsg)
