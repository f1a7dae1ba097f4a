/*
 * Defines the "nimb.usercenter" log category, which passes warnings and above by default.
 */
#include "modules/UserCenter/Logging.h"

Q_LOGGING_CATEGORY(lcUserCenter, "nimb.usercenter", QtWarningMsg)
