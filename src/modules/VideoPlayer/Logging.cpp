/*
 * Holds the single definition of the category that the header declares.
 */
#include "modules/VideoPlayer/Logging.h"

Q_LOGGING_CATEGORY(lcPlayer, "nimb.player", QtWarningMsg)
