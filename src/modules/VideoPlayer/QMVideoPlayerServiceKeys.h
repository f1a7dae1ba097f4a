#pragma once
// Keys of the movie player's error and status dictionaries; each value is its own name.
#include <QString>

inline const QString QMVideoPlayerServiceErrorType = QStringLiteral("QMVideoPlayerServiceErrorType");
inline const QString QMVideoPlayerServiceErrorCode = QStringLiteral("QMVideoPlayerServiceErrorCode");
inline const QString QMVideoPlayerServiceErrorHttpStatus = QStringLiteral("QMVideoPlayerServiceErrorHttpStatus");
inline const QString QMVideoPlayerServiceDuFileKey = QStringLiteral("QMVideoPlayerServiceDuFileKey");
inline const QString QMVideoPlayerServiceCDNFileKey = QStringLiteral("QMVideoPlayerServiceCDNFileKey");
inline const QString QMVideoPlayerServiceCDNIPKey = QStringLiteral("QMVideoPlayerServiceCDNIPKey");
inline const QString QMVideoPlayerServiceClientIPKey = QStringLiteral("QMVideoPlayerServiceClientIPKey");
