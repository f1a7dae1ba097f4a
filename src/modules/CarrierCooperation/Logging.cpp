/*
 * Turns the category on from warnings upwards; debug and info stay off.
 */
#include "modules/CarrierCooperation/Logging.h"

Q_LOGGING_CATEGORY(lcCarrier, "nimb.carrier", QtWarningMsg)
