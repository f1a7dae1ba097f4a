/*
 * Defines the logging category of the view code, silent below warnings unless logging rules change
 * it.
 */
#include "Class/View/Logging.h"

Q_LOGGING_CATEGORY(lcView, "nimb.view", QtWarningMsg)
