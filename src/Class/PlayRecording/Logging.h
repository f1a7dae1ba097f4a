#pragma once
// The logging category of the play-history screens ("nimb.playrecording"). Warnings are on by
// default; QT_LOGGING_RULES="nimb.playrecording=true" (or "nimb.*=true") adds the debug lines.
// Include this in .cpp files only.
#include <QtCore/qloggingcategory.h>

Q_DECLARE_LOGGING_CATEGORY(lcPlayRecording)
