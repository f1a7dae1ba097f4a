/*
 * Defines the message center's logging category, enabled from warnings upwards by default.
 */
#include "modules/MessageCenter/Logging.h"

Q_LOGGING_CATEGORY(lcMessageCenter, "nimb.message", QtWarningMsg)
