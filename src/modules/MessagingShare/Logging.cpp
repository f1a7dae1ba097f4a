/*
 * Defines the messaging share's logging category, enabled from warnings upwards by default.
 */
#include "modules/MessagingShare/Logging.h"

Q_LOGGING_CATEGORY(lcMessagingShare, "nimb.messaging", QtWarningMsg)
