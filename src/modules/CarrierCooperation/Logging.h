#pragma once
// The logging category of the carrier cooperation ("nimb.carrier"). Warnings
// are on by default. No line carries a phone number, a token or a salt.
// Include this in .cpp files only.
#include <QtCore/qloggingcategory.h>

Q_DECLARE_LOGGING_CATEGORY(lcCarrier)
