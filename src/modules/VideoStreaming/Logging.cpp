/*
 * Defines a logging category whose debug and info messages are off by default.
 */
#include "modules/VideoStreaming/Logging.h"

Q_LOGGING_CATEGORY(lcStreaming, "nimb.streaming", QtWarningMsg)
