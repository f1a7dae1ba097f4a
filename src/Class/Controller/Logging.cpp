/*
 * Defines the pages' log category; debug and info messages are off by default.
 */
#include "Class/Controller/Logging.h"

Q_LOGGING_CATEGORY(lcController, "nimb.pages", QtWarningMsg)
