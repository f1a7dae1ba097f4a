/*
 * Defines the advert log category once for all files that declare it.
 */
#include "modules/AdvertSystem/Logging.h"

Q_LOGGING_CATEGORY(lcAdvert, "nimb.advert", QtWarningMsg)
