#pragma once
// The logging category of settings, files and the main-thread services ("nimb.foundation"). Warnings are on by default;
// QT_LOGGING_RULES="nimb.foundation=true" (or "nimb.*=true") adds the start-up and
// request lines. Include this in .cpp files only.
#include <QtCore/qloggingcategory.h>

Q_DECLARE_LOGGING_CATEGORY(lcFoundation)
