/*
 * Defines the log category of the personal centre, silent below warning level by default.
 */
#include "Class/PersonalCenter/Logging.h"

Q_LOGGING_CATEGORY(lcPersonalCenter, "nimb.personalcenter", QtWarningMsg)
