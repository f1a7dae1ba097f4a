#pragma once
// The logging category of the HTTP client ("nimb.http"). Warnings are on by default;
// QT_LOGGING_RULES="nimb.http=true" (or "nimb.*=true") adds the start-up and
// request lines. Include this in .cpp files only.
#include <QtCore/qloggingcategory.h>

Q_DECLARE_LOGGING_CATEGORY(lcHttp)
