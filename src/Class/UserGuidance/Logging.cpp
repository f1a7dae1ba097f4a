/*
 * Defines the guidance log category, silent below warning level by default.
 */
#include "Class/UserGuidance/Logging.h"

Q_LOGGING_CATEGORY(lcGuidance, "nimb.guidance", QtWarningMsg)
