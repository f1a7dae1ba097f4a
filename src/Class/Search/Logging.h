#pragma once
// The logging category of the search results page ("nimb.search"). Warnings are on by default;
// QT_LOGGING_RULES="nimb.search=true" (or "nimb.*=true") adds the rest. Include this in .cpp files only.
#include <QtCore/qloggingcategory.h>

Q_DECLARE_LOGGING_CATEGORY(lcSearch)
