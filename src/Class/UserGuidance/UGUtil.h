#pragma once
// Which one-time guidance is due: the user-defaults domain "UGUserGuidance"
// keeps, per guidance item, the application version in which it was shown;
// an item is due when that text is absent or differs from the current one.
#include <QString>
#include <QStringList>
#include <QVariantMap>

class UGUtil {
public:
    static bool shouldShowUserGuidance();
    static bool shouldShowOverlay(const QString& overlayKey);
    static void markHaveShowUserGuidance(bool shown);
    static void markHaveShowOverlay(bool shown, const QString& overlayKey);
    static int lightSpotCount() { return 1; }
    static QString lightSpotImageName(int index);

    // The picture names joined with "&" and percent-escaped as UTF-8.
    static QString overlayKey(const QStringList& imageNames);
    // The stored domain (empty when absent or unreadable) and its file.
    static QVariantMap domain();
    static QString domainPath();

private:
    static bool isDue(const QString& key);
    static void mark(bool shown, const QString& key);
};

inline constexpr const char* kUGUserGuidanceDomain = "UGUserGuidance";
inline constexpr const char* kUGHaveShowUserGuidance = "UGHaveShowUserGuidance";
