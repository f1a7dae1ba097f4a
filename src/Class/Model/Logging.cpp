/*
 * Defines the model's logging category, which is silent below warning level by default.
 */
#include "Class/Model/Logging.h"

Q_LOGGING_CATEGORY(lcModel, "nimb.model", QtWarningMsg)
