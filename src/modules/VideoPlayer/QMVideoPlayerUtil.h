#pragma once
// Class helpers of the movie player: whether HLS plays through the on-device
// service, the statistics quality code of a definition, the device text of
// the statistics viewer; and the player's persistent settings.
#include <QString>
#include <QVariant>

class QMVideoPlayerUtil {
public:
    // Only on systems from 5.0 up to (not including) 7.0, and then when the
    // stream debug switch or the configuration's local-server switch is on.
    static bool shouldLoadVideoByLocalService();
    // Definition bit to the quality code of statistics.
    static int videoQualityVersionValue(int definition);
    // Device model, system version, client version and public address.
    static QString deviceBaseInfo();
    // Compares two dotted version texts numerically (-1, 0, 1).
    static int compareVersions(const QString& a, const QString& b);
};

// The player's settings: one dictionary under "QMVideoPlayerRootPath" in the
// user defaults, written back on every change.
// Thread: main thread.
class QMVideoPlayerSetting {
public:
    static QVariant playerSettingVaule(const QString& key);
    static void setPlayerSetting(const QString& key, const QVariant& value);
    static void setRemmberVideoListShowState(bool show);
    static bool shouldShowVideoList();
    static void setNewPlayerUserState(bool isNew);
    static bool isNewPlayerUser();
    static QString deviceBaseInfo();
};
