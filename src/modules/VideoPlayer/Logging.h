#pragma once
// The logging category of the player engine ("nimb.player"). Warnings are on by default;
// QT_LOGGING_RULES="nimb.player=true" (or "nimb.*=true") adds the start-up,
// request and control-bar lines. Include this in .cpp files only.
#include <QtCore/qloggingcategory.h>

Q_DECLARE_LOGGING_CATEGORY(lcPlayer)
