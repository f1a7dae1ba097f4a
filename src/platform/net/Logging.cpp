/*
 * Defines the nimb.net category object that lcNet names, enabled from warnings upward.
 */
#include "platform/net/Logging.h"

Q_LOGGING_CATEGORY(lcNet, "nimb.net", QtWarningMsg)
