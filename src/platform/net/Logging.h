#pragma once
// The logging category of the transport under the HTTP client and the local servers ("nimb.net"). Warnings are on by default;
// QT_LOGGING_RULES="nimb.net=true" (or "nimb.*=true") adds the start-up and
// request lines. Include this in .cpp files only.
#include <QtCore/qloggingcategory.h>

Q_DECLARE_LOGGING_CATEGORY(lcNet)
