#pragma once
// The logging category of the wireless share ("nimb.share"). Warnings are on
// by default. Include this in .cpp files only.
#include <QtCore/qloggingcategory.h>

Q_DECLARE_LOGGING_CATEGORY(lcShare)
