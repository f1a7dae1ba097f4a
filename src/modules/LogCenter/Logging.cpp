/*
 * Defines the category the senders log under; by default messages below warning level, such as
 * their debug lines, stay silent.
 */
#include "modules/LogCenter/Logging.h"

Q_LOGGING_CATEGORY(lcLogCenter, "nimb.logcenter", QtWarningMsg)
