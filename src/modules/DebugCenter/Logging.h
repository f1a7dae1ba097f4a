#pragma once
// The logging category of the debug switches ("nimb.debugcenter"). Warnings are on by default;
// QT_LOGGING_RULES="nimb.debugcenter=true" (or "nimb.*=true") adds the start-up and
// request lines. Include this in .cpp files only.
#include <QtCore/qloggingcategory.h>

Q_DECLARE_LOGGING_CATEGORY(lcDebugCenter)
