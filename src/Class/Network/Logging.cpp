/*
 * Defines the network log category; by default warnings and worse pass.
 */
#include "Class/Network/Logging.h"

Q_LOGGING_CATEGORY(lcNetwork, "nimb.network", QtWarningMsg)
