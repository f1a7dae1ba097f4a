/*
 * Holds the single definition behind the category the play-history sources log to.
 */
#include "Class/PlayRecording/Logging.h"

Q_LOGGING_CATEGORY(lcPlayRecording, "nimb.playrecording", QtWarningMsg)
