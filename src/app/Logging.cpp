/*
 * Defines the category object that lcApp() hands to its callers.
 */
#include "app/Logging.h"

Q_LOGGING_CATEGORY(lcApp, "nimb.app", QtWarningMsg)
