/*
 * Defines the lcUpload logging category; by default it passes warnings and above.
 */
#include "modules/AutomaticalUpload/Logging.h"

Q_LOGGING_CATEGORY(lcUpload, "nimb.upload", QtWarningMsg)
