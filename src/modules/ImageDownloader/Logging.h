#pragma once
// The logging category of picture downloads and their cache ("nimb.images"). Warnings are on by default;
// QT_LOGGING_RULES="nimb.images=true" (or "nimb.*=true") adds the start-up and
// request lines. Include this in .cpp files only.
#include <QtCore/qloggingcategory.h>

Q_DECLARE_LOGGING_CATEGORY(lcImages)
