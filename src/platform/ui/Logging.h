#pragma once
// The logging category of the UI kit ("nimb.ui"). Warnings are on by default;
// QT_LOGGING_RULES="nimb.ui=true" (or "nimb.*=true") adds the start-up and
// request lines. Include this in .cpp files only.
#include <QtCore/qloggingcategory.h>

Q_DECLARE_LOGGING_CATEGORY(lcUi)
