/*
 * Defines the search log category once, with warnings as its threshold.
 */
#include "Class/Search/Logging.h"

Q_LOGGING_CATEGORY(lcSearch, "nimb.search", QtWarningMsg)
