/*
 * Defines the action parser's log category, with warnings as default threshold.
 */
#include "modules/ActionParser/Logging.h"

Q_LOGGING_CATEGORY(lcActionParser, "nimb.actionparser", QtWarningMsg)
