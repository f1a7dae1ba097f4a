#pragma once
// The logging category of start-up and the services root ("nimb.app"). Warnings are on by default;
// QT_LOGGING_RULES="nimb.app=true" (or "nimb.*=true") adds the start-up and
// request lines. Include this in .cpp files only.
#include <QtCore/qloggingcategory.h>

Q_DECLARE_LOGGING_CATEGORY(lcApp)
