#pragma once
// The client's persistent flags, counters, dates and texts in the standard
// user defaults, one getter and one setter each under fixed keys. Every
// setter writes and synchronises at once, so a value survives a crash right
// after it was set. Getters never write, except isFirstLanch() on its first
// call, getHomePageSuggestionContent() when it stores the default list and
// getNotNoticeUserScore() on a new application version.
//
// "The application version" is the bundle's version (CFBundleVersion), the
// same value the configuration centre reports as its application version.
// Class operations only; callable from any thread.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

class userDefaultUtility {
public:
    userDefaultUtility() = delete;

    // Video types that have channel category lists.
    enum VideoType { Movie = 1, TV = 2, Original = 6, VarietyChina = 7, Newsreel = 8, Comic = 16 };

    // YES on the first launch after installation: evaluated once per process
    // (the first call reads "firstLaunch" and, when it is not set, sets it and
    // synchronises); every later call answers the same.
    static bool isFirstLanch();

    static double getUserLoginTimes();
    static void setUserLoginTimes(double seconds);
    // YES when the time is at least 86400 s away from the stored login time.
    static bool isNeedRequestService(double seconds);

    static qint64 getUserUpdateNotificationTimes();
    static void reSetUserUpdateNotificationTimes();
    static void addUserUpdateNotificationTimes();
    // Seconds since the reference date (1 January 2001).
    static void setLastNotificationTime(double secondsSinceReferenceDate);
    // YES when more than three days (259200 s) lie between now and the last
    // optional-update alert.
    static bool isNeedNoticeAgain();

    // The stored time when it is above 1.0, else -1.0.
    static double getUserScoreLastNotificationTime();
    static void setUserScoreLastNotificationTime(double seconds);
    // The "do not prompt for a rating" flag of this application version; the
    // first call in a new version records the version, clears the flag and
    // the day count, and answers NO.
    static bool getNotNoticeUserScore();
    static void setNotNoticeUserScore(bool notNotice);

    // YES unless the user asked not to see the cellular-network alert again.
    static bool isShouldNotice3GNetwork();
    // Stores its argument: YES means "do not show the alert again".
    static void setNotice3GNetwork(bool doNotNotice);

    // The stored suggestion texts; the default five are stored on first read.
    static QStringList getHomePageSuggestionContent();
    // Stores only a non-empty list.
    static void setHomePageSuggestionContent(const QStringList& content);

    // Channel category lists per video type (empty when none is stored);
    // setters store only a non-empty list.
    static QVariantList getMovieChannelCategory();
    static void setMovieChannelCategory(const QVariantList& category);
    static QVariantList getTVChannelCategory();
    static void setTVChannelCategory(const QVariantList& category);
    static QVariantList getComicChannelCategory();
    static void setComicChannelCategory(const QVariantList& category);
    static QVariantList getNewsreelChannelCategory();
    static void setNewsreelChannelCategory(const QVariantList& category);
    static QVariantList getVarietyChinaChannelCategory();
    static void setVarietyChinaChannelCategory(const QVariantList& category);
    static QVariantList getOriginalChannelCategory();
    static void setOriginalChannelCategory(const QVariantList& category);
    static QVariantList getVideoChannelCategory(int videoType);
    static void setVideoChannelCategory(const QVariantList& category, int videoType);
    // For each group of the type's list, the values its dictionaries hold
    // under "name" / "code" (groups without any are left out); nothing when
    // the type has no list.
    static std::optional<QVariantList> getVideoChannelCategoryName(int videoType);
    static std::optional<QVariantList> getVideoChannelCategoryCode(int videoType);
    static std::optional<QVariantList> getVideoChannelCategorySubKey(int videoType, const QString& key);
    static QVariant getCategory(const QVariantMap& category, const QString& subKey);

    // The request ids of the six category requests, in the order of the
    // video types 1, 2, 16, 8, 7, 6; filled by whoever sends them.
    static void setCategoryRequestIds(const QList<int>& requestIds);
    // Stores the cleaned category lists of an answered category request
    // (found by its request id); nothing for an unknown id or an answer that
    // is not a dictionary.
    static void categoryRequestingFinish(int requestId, const QVariant& responseData);
    static void categoryRequestingFail(int requestId);
    // The non-empty collections under "agev", "areav", "catv", "csv",
    // "yearv" and "ctypev", in that order.
    static QVariantList makeCleanCategoriesData(const QVariantMap& data);

    static QVariant getSearchPlaceHolderAndHotkeywords();
    // Stores only a non-empty list or dictionary.
    static void setSearchPlaceHolderAndHotkeywords(const QVariant& value);

    // Each given flag is set to NO first, then to the stored value.
    static void getVideoSkipSetting(bool* head, bool* tail);
    static void setVideoSkipSetting(bool head, bool tail);
    static void getCMCCWifiLoginSetting(bool* login, bool* autoLogin);
    static void setCMCCWifiLoginSetting(bool login, bool autoLogin);

    static bool getDeviceTokenRegisteredToServerFlag();
    static void setDeviceTokenRegistered(bool registered);
    // A null QString when none (or an empty one) is stored.
    static QString getDeviceToken();
    // Ignores a null token and the token already stored; a new one is stored
    // and marked as not yet registered.
    static void setDeviceToken(const QString& token);

    static QString getLastPassport();
    static void setLastPassport(const QString& passport);
    static bool getAutologin();
    static void setAutologin(bool autologin);
    static bool getRememberPwd();
    static void setRememberPwd(bool remember);
    static bool getPersistentDownloading();
    static void setPersistentDownloading(bool persistent);

    // The stored volume, 0.0 when missing or not a number.
    static float getSystemVolume();
    static void saveSystemVolume(float volume);
    // Removes the volume only when a number is stored.
    static void clearSystemVolume();

    static bool getLastLoadingResourceIsVideo();
    static void setLastLoadingResourceIsVideo(bool isVideo);
    static QVariant getLastLoadingImagePaths();
    static void setLastLoadingImagePaths(const QVariant& paths);

    static QString getUserId();
    // Stores only a non-empty text.
    static void setUserId(const QString& userId);
    static bool getWirelessShareSkipsIntro();
    static void setWirelessShareSkipsIntro(bool skips);

    // Validity of the launch resources; an invalid date removes the key.
    static QDateTime getLoadingResourceBeginDate();
    static void setLoadingResourceBeginDate(const QDateTime& date);
    static QDateTime getLoadingResourceEndDate();
    static void setLoadingResourceEndDate(const QDateTime& date);
    static QDateTime getAlternateLoadingResourceBeginDate();
    static void setAlternateLoadingResourceBeginDate(const QDateTime& date);
    static QDateTime getAlternateLoadingResourceEndDate();
    static void setAlternateLoadingResourceEndDate(const QDateTime& date);
    // Files and address of the launch resources; a null text removes the key.
    static QString getLoadingResourcePath();
    static void setLoadingResourcePath(const QString& path);
    static QString getAlternateLoadingResourcePath();
    static void setAlternateLoadingResourcePath(const QString& path);
    static QString getAdvertLoadingResourcePath();
    static void setAdvertLoadingResourcePath(const QString& path);
    static QString getLoadingResourceUrl();
    static void setLoadingResourceUrl(const QString& url);

    // YES when the introduction was shown in this application version; the
    // setters record the current version whatever they are given.
    static bool getHomePageIntroShowed();
    static void setHomePageIntroShowed(bool showed);
    static bool getPersonalCenterIntroShowed();
    static void setPersonalCenterIntroShowed(bool showed);

    // Version and partner of the previous installation; setters store only a
    // non-empty text.
    static QString getPrevVersion();
    static void setPrevVersion(const QString& version);
    static QString getPrevPartner();
    static void setPrevPartner(const QString& partner);

    static bool getAutoPlayNextVideo();
    static void setAutoPlayNextVideo(bool autoPlay);
    // Days of use counted by the rating prompt; negative counts are ignored.
    static qint64 getUserUseVideoClientTimes();
    static void setUserUserVideoClientTimes(qint64 times);
    static QDateTime getUserUseVideoClientDate();
    // Ignores an invalid date.
    static void setUserUserVideoClientDate(const QDateTime& date);

    // The date as "yyyy/MM/dd" in the device's time zone.
    static QString getFormatterDateString(const QDateTime& date);
    static bool isDatesSameDay(const QString& first, const QString& second);
    // 0 same day, 1 neighbouring days (either order), 2 otherwise.
    static int isDatesAdjacent(const QDateTime& first, const QDateTime& second);
};
