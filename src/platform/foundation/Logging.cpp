/*
 * Defines the shared foundation category, with warnings as its default threshold.
 */
#include "platform/foundation/Logging.h"

Q_LOGGING_CATEGORY(lcFoundation, "nimb.foundation", QtWarningMsg)
