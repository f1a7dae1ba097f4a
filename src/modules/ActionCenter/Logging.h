#pragma once
// The logging category of the action dispatcher ("nimb.actioncenter"). Warnings are on by default;
// QT_LOGGING_RULES="nimb.actioncenter=true" (or "nimb.*=true") adds the start-up and
// request lines. Include this in .cpp files only.
#include <QtCore/qloggingcategory.h>

Q_DECLARE_LOGGING_CATEGORY(lcActionCenter)
