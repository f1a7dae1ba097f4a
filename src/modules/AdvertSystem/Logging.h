#pragma once
// The logging category of adverts and their tracking ("nimb.advert"). Warnings are on by default;
// QT_LOGGING_RULES="nimb.advert=true" (or "nimb.*=true") adds the start-up and
// request lines. Include this in .cpp files only.
#include <QtCore/qloggingcategory.h>

Q_DECLARE_LOGGING_CATEGORY(lcAdvert)
