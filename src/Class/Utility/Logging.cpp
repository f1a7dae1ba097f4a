/*
 * Defines the category with QtWarningMsg as its threshold, leaving info and debug lines off.
 */
#include "Class/Utility/Logging.h"

Q_LOGGING_CATEGORY(lcClassUtility, "nimb.pageutility", QtWarningMsg)
