/*
 * Lets warnings and worse through by default; logging rules can enable the rest.
 */
#include "Class/VideoPlayer/Logging.h"

Q_LOGGING_CATEGORY(lcPlayerScreen, "nimb.playerscreen", QtWarningMsg)
