/*
 * Defines the category object once; debug and info messages start disabled.
 */
#include "modules/NimbHTTPRequest/Logging.h"

Q_LOGGING_CATEGORY(lcHttp, "nimb.http", QtWarningMsg)
