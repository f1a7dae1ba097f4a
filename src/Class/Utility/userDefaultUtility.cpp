/*
 * Gives typed access to the client's settings in the user defaults. Most methods are thin pairs
 * over the private read and write helpers: many readers check the stored type and fall back to a
 * null, invalid or zero value, and the writers synchronise at once. The rest hold some logic, such
 * as marks that count only for the running version, time limits for reminders, and category lists
 * taken from service responses. For those lists setCategoryRequestIds has to run before the
 * responses arrive, since categoryRequestingFinish finds the video type by the position of the
 * request's id.
 */
#include "Class/Utility/userDefaultUtility.h"

#include "modules/Utility/Classes/Additions/DateAdditions.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"

#include <QTimeZone>

#include <cmath>
#include <mutex>

namespace {

// These texts are the names under which values already lie on the device. Changing one, even its
// spacing or capitals, makes the stored value unreachable.
const QString kFirstLaunch = QStringLiteral("firstLaunch");
const QString kUserLoginTime = QStringLiteral("userLoginTime");
const QString kNotificationTimes = QStringLiteral("NotificationTimes");
const QString kLastNotificationTime = QStringLiteral("LastNotificationTime");
const QString kUserScoreLastNotificationTime = QStringLiteral("userScoreLastNotificationTime");
const QString kUserScoreFlag = QStringLiteral("userScoreFlagKey");
const QString kUserScoreCurrVersion = QStringLiteral("userScoreCurrVersionKey");
const QString kNotNotice3GNetwork = QStringLiteral("NotNotice3GNetwork");
const QString kHomePageSuggestionContent = QStringLiteral("homePageSuggestionContent");
const QString kSearchPlaceHolderAndHotkeywords = QStringLiteral("search place holder and hot keywords");
const QString kVideoSkipSetting = QStringLiteral("video skip setting");
const QString kDeviceTokenRegistered = QStringLiteral("device token registered");
const QString kDeviceToken = QStringLiteral("device token distribution");
const QString kLastPassport = QStringLiteral("lastPassport");
const QString kAutologin = QStringLiteral("autologin");
const QString kRememberPwd = QStringLiteral("rememberPwd");
const QString kCMCCWifiLogin = QStringLiteral("cmcc wifi login");
const QString kPersistentDownloading = QStringLiteral("persistent downloading");
const QString kSystemVolume = QStringLiteral("systemVolumeKey");
const QString kLastLoadingResourceIsVideo = QStringLiteral("lastLoadingResourceIsVideo");
const QString kLastLoadingImagePath = QStringLiteral("lastLoadingImagePath");
const QString kUserID = QStringLiteral("userID");
const QString kWirelessShareSkipsIntro = QStringLiteral("wirelessShareSkipsIntro");
const QString kLoadingResourceBeginDate = QStringLiteral("loadingResourceBeginDate");
const QString kLoadingResourceEndDate = QStringLiteral("loadingResourceEndDate");
const QString kAlternateLoadingResourceBeginDate = QStringLiteral("alternateLoadingResourceBeginDate");
const QString kAlternateLoadingResourceEndDate = QStringLiteral("alternateLoadingResourceEndDate");
const QString kLoadingResourcePath = QStringLiteral("loadingResourcePath");
const QString kAlternateLoadingResourcePath = QStringLiteral("AlternateLoadingResourcePath");
const QString kAdvertLoadingResourcePath = QStringLiteral("advertLoadingResourcePath");
const QString kLoadingResourceUrl = QStringLiteral("loadingResourceUrl");
const QString kHomePageIntroShowedVersion = QStringLiteral("kHomePageIntroShowedVersion");
const QString kPersonalCenterIntroShowedVersion = QStringLiteral("kPersonalCenterIntroShowedVersion");
const QString kPrevVersion = QStringLiteral("previous software version");
const QString kPrevPartner = QStringLiteral("previous partner");
const QString kAutoPlayNextVideo = QStringLiteral("autoPlayNextVideoKey");
const QString kUserUseVideoClientTimes = QStringLiteral("userUseVideoClientTimesKey");
const QString kUserUseVideoClientDate = QStringLiteral("userUseVideoClientDateKey");

platform::UserDefaults& defaults()
{
    return platform::UserDefaults::standard();
}

QVariant read(const QString& key)
{
    return defaults().objectForKey(key);
}

// Writes (an invalid value removes the key) and synchronises at once.
void write(const QString& key, const QVariant& value)
{
    auto& d = defaults();
    d.setObject(value, key);
    d.synchronize();
}

bool readBool(const QString& key)
{
    return defaults().boolForKey(key);
}

// A value of another type is not converted: a stored number 5 gives a null text, not "5".
QString readString(const QString& key)
{
    const QVariant v = read(key);
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// An empty text leaves the old value in place, so setters built on this cannot clear a setting.
// Compare writeText, which removes the key for a null text.
void writeNonEmptyText(const QString& key, const QString& text)
{
    if (!text.isEmpty())
        write(key, text);
}

// Gives an invalid date when nothing is stored or the value is not a date, so callers test
// isValid.
QDateTime readDate(const QString& key)
{
    const QVariant v = read(key);
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime() : QDateTime();
}

// Dates are stored in UTC, which keeps the instant the same if the device's time zone changes. An
// invalid date removes the key.
void writeDate(const QString& key, const QDateTime& date)
{
    write(key, date.isValid() ? QVariant(date.toUTC()) : QVariant());
}

// Null and empty differ here: null removes the key, while an empty text is stored as a value.
void writeText(const QString& key, const QString& text)
{
    write(key, text.isNull() ? QVariant() : QVariant(text));
}

// Texts, numbers and invalid values count as no collection, so the setters that ask this ignore
// them just like an empty list or map.
bool isNonEmptyCollection(const QVariant& value)
{
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList)
        return !value.toList().isEmpty();
    if (value.typeId() == QMetaType::QVariantMap)
        return !value.toMap().isEmpty();
    return false;
}

// Either pointer may be null when the caller wants one flag only. Both results are set to false
// first, so they are defined even when nothing usable is stored.
void readFlagPair(const QString& key, const QString& first, const QString& second, bool* a, bool* b)
{
    if (a)
        *a = false;
    if (b)
        *b = false;
    const QVariant stored = read(key);
    if (stored.typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap map = stored.toMap();
    if (a)
        *a = map.value(first).toBool();
    if (b)
        *b = map.value(second).toBool();
}

QString applicationVersion()
{
    return platform::Bundle::main().bundleVersion();
}

// The mark holds the version that showed the introduction, so it lapses with an update: stored
// "3.1" under a running "3.2" answers false. The test for an empty text keeps a missing mark from
// matching an empty bundle version.
bool introShowed(const QString& key)
{
    const QString stored = readString(key);
    return !stored.isEmpty() && stored == applicationVersion();
}

// A null text means that the type has no category list; callers test for it before touching the
// defaults.
QString categoryKey(int videoType)
{
    switch (videoType) {
    case userDefaultUtility::Movie: return QStringLiteral("movieCategory");
    case userDefaultUtility::TV: return QStringLiteral("tvCategory");
    case userDefaultUtility::Original: return QStringLiteral("originalCategory");
    case userDefaultUtility::VarietyChina: return QStringLiteral("varietyChinaCategory");
    case userDefaultUtility::Newsreel: return QStringLiteral("newsreelCategory");
    case userDefaultUtility::Comic: return QStringLiteral("comicCategory");
    default: return QString();
    }
}

std::mutex g_categoryMutex;
QList<int> g_categoryRequestIds; // guarded by g_categoryMutex
// The order is a contract with the caller of setCategoryRequestIds: the id at position n belongs
// to the type at position n. With ids 11, 12, 13, the response to 12 is stored for TV.
const QList<int> kCategoryRequestTypes{userDefaultUtility::Movie,    userDefaultUtility::TV,
                                       userDefaultUtility::Comic,    userDefaultUtility::Newsreel,
                                       userDefaultUtility::VarietyChina, userDefaultUtility::Original};

} // namespace

// The answer is worked out once and kept for the whole run. Without the kept value a second call
// would find the flag the first one wrote and answer false within the same first launch.
bool userDefaultUtility::isFirstLanch()
{
    static std::once_flag once;
    static bool firstLaunch = false;
    std::call_once(once, [] {
        if (!readBool(kFirstLaunch)) {
            firstLaunch = true;
            write(kFirstLaunch, true);
        }
    });
    return firstLaunch;
}

double userDefaultUtility::getUserLoginTimes()
{
    return defaults().doubleForKey(kUserLoginTime);
}

void userDefaultUtility::setUserLoginTimes(double seconds)
{
    write(kUserLoginTime, seconds);
}

// True once a full day (86400 seconds) lies between the two times: with 1000 stored, 87399 gives
// false and 87400 gives true. The absolute difference also makes it true when the clock was set
// back by a day or more. The argument must count from the same origin as the value given to
// setUserLoginTimes.
bool userDefaultUtility::isNeedRequestService(double seconds)
{
    return std::fabs(seconds - getUserLoginTimes()) >= 86400.0;
}

qint64 userDefaultUtility::getUserUpdateNotificationTimes()
{
    return defaults().integerForKey(kNotificationTimes);
}

void userDefaultUtility::reSetUserUpdateNotificationTimes()
{
    write(kNotificationTimes, qlonglong(0));
}

void userDefaultUtility::addUserUpdateNotificationTimes()
{
    write(kNotificationTimes, qlonglong(getUserUpdateNotificationTimes() + 1));
}

void userDefaultUtility::setLastNotificationTime(double secondsSinceReferenceDate)
{
    write(kLastNotificationTime, secondsSinceReferenceDate);
}

// The limit is three days (259200 seconds) and has to be exceeded, not just reached. The time
// given to setLastNotificationTime must count from the reference date, because it is compared with
// the current time on that scale. A clock set back by more than three days also gives true.
bool userDefaultUtility::isNeedNoticeAgain()
{
    const double last = defaults().doubleForKey(kLastNotificationTime);
    return std::fabs(DateAdditions::timeIntervalSinceReferenceDate() - last) > 259200.0;
}

// Stored values up to 1 count as never notified and come back as -1, so callers can tell that case
// from a real time: 0 gives -1, 5000 gives 5000.
double userDefaultUtility::getUserScoreLastNotificationTime()
{
    const double stored = defaults().doubleForKey(kUserScoreLastNotificationTime);
    return stored > 1.0 ? stored : -1.0;
}

void userDefaultUtility::setUserScoreLastNotificationTime(double seconds)
{
    write(kUserScoreLastNotificationTime, seconds);
}

// Reading has a side effect: the first question under a new version records that version, clears
// the flag and sets the use count to zero. It therefore has to be asked before
// setNotNoticeUserScore or setUserUserVideoClientTimes under a new version, or what they stored is
// overwritten.
bool userDefaultUtility::getNotNoticeUserScore()
{
    const QString version = applicationVersion();
    const QVariant stored = read(kUserScoreCurrVersion);
    if (stored.typeId() == QMetaType::QString && stored.toString() == version)
        return readBool(kUserScoreFlag);
    write(kUserScoreCurrVersion, version);
    write(kUserScoreFlag, false);
    write(kUserUseVideoClientTimes, qlonglong(0));
    return false;
}

void userDefaultUtility::setNotNoticeUserScore(bool notNotice)
{
    write(kUserScoreFlag, notNotice);
}

// The setting is stored in the negative, so a stored true means that no notice is wanted.
bool userDefaultUtility::isShouldNotice3GNetwork()
{
    return !readBool(kNotNotice3GNetwork);
}

// Takes the negative sense too: passing true makes isShouldNotice3GNetwork answer false.
void userDefaultUtility::setNotice3GNetwork(bool doNotNotice)
{
    write(kNotNotice3GNetwork, doNotNotice);
}

// A stored list is returned even when it is empty. Otherwise the built-in texts are written and
// returned, so later calls find them stored.
QStringList userDefaultUtility::getHomePageSuggestionContent()
{
    const QVariant stored = read(kHomePageSuggestionContent);
    if (stored.typeId() == QMetaType::QVariantList || stored.typeId() == QMetaType::QStringList)
        return stored.toStringList();
    // From here on the name means this list and hides the defaults() helper, which is why the list
    // is saved through write.
    const QStringList defaults{QStringLiteral("热映大片"), QStringLiteral("同步追剧"), QStringLiteral("韩剧频道"),
                               QStringLiteral("经典剧场"), QStringLiteral("韩剧频道")};
    write(kHomePageSuggestionContent, QVariant(QVariantList(defaults.begin(), defaults.end())));
    return defaults;
}

// An empty list is ignored, so the previous suggestions stay.
void userDefaultUtility::setHomePageSuggestionContent(const QStringList& content)
{
    if (!content.isEmpty())
        write(kHomePageSuggestionContent, QVariant(QVariantList(content.begin(), content.end())));
}

QVariantList userDefaultUtility::getVideoChannelCategory(int videoType)
{
    const QString key = categoryKey(videoType);
    return key.isNull() ? QVariantList() : defaults().arrayForKey(key);
}

// An unknown type or an empty category changes nothing, so a response without usable groups does
// not wipe the list stored earlier. The removal and the new value are followed by a single
// synchronise.
void userDefaultUtility::setVideoChannelCategory(const QVariantList& category, int videoType)
{
    const QString key = categoryKey(videoType);
    if (key.isNull() || category.isEmpty())
        return;
    auto& d = defaults();
    d.removeObjectForKey(key);
    d.setObject(category, key);
    d.synchronize();
}

QVariantList userDefaultUtility::getMovieChannelCategory() { return getVideoChannelCategory(Movie); }
void userDefaultUtility::setMovieChannelCategory(const QVariantList& c) { setVideoChannelCategory(c, Movie); }
QVariantList userDefaultUtility::getTVChannelCategory() { return getVideoChannelCategory(TV); }
void userDefaultUtility::setTVChannelCategory(const QVariantList& c) { setVideoChannelCategory(c, TV); }
QVariantList userDefaultUtility::getComicChannelCategory() { return getVideoChannelCategory(Comic); }
void userDefaultUtility::setComicChannelCategory(const QVariantList& c) { setVideoChannelCategory(c, Comic); }
QVariantList userDefaultUtility::getNewsreelChannelCategory() { return getVideoChannelCategory(Newsreel); }
void userDefaultUtility::setNewsreelChannelCategory(const QVariantList& c) { setVideoChannelCategory(c, Newsreel); }
QVariantList userDefaultUtility::getVarietyChinaChannelCategory() { return getVideoChannelCategory(VarietyChina); }
void userDefaultUtility::setVarietyChinaChannelCategory(const QVariantList& c)
{
    setVideoChannelCategory(c, VarietyChina);
}
QVariantList userDefaultUtility::getOriginalChannelCategory() { return getVideoChannelCategory(Original); }
void userDefaultUtility::setOriginalChannelCategory(const QVariantList& c) { setVideoChannelCategory(c, Original); }

std::optional<QVariantList> userDefaultUtility::getVideoChannelCategoryName(int videoType)
{
    return getVideoChannelCategorySubKey(videoType, QStringLiteral("name"));
}

std::optional<QVariantList> userDefaultUtility::getVideoChannelCategoryCode(int videoType)
{
    return getVideoChannelCategorySubKey(videoType, QStringLiteral("code"));
}

// Picks one field out of every item and keeps the grouping: the result holds a list of values per
// group. Nothing is returned for an unknown type or when no list is stored; an empty list means
// that a list is stored but no item has the field.
std::optional<QVariantList> userDefaultUtility::getVideoChannelCategorySubKey(int videoType, const QString& key)
{
    const QString storeKey = categoryKey(videoType);
    if (storeKey.isNull())
        return std::nullopt;
    const QVariant stored = read(storeKey);
    if (stored.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QVariantList out;
    for (const QVariant& group : stored.toList()) {
        QVariantList values;
        // An entry that is not a list yields no items here and so leaves no group in the result.
        for (const QVariant& item : group.toList()) {
            if (item.typeId() != QMetaType::QVariantMap)
                continue;
            const QVariant value = getCategory(item.toMap(), key);
            if (value.isValid())
                values.append(value);
        }
        // Groups without a value are left out, which shifts the later ones. If the first group has
        // only "name" and the second only "code", each result has one group, but from different
        // sources. Names and codes line up by position only when every item has both.
        if (!values.isEmpty())
            out.append(QVariant(values));
    }
    return out;
}

QVariant userDefaultUtility::getCategory(const QVariantMap& category, const QString& subKey)
{
    return category.value(subKey);
}

// Ids beyond the number of types are cut off, which keeps the lookup in categoryRequestingFinish
// within kCategoryRequestTypes. Each call replaces the earlier ids, so a late response whose id is
// no longer in the list is ignored.
void userDefaultUtility::setCategoryRequestIds(const QList<int>& requestIds)
{
    std::lock_guard lock(g_categoryMutex);
    g_categoryRequestIds = requestIds.mid(0, kCategoryRequestTypes.size());
}

void userDefaultUtility::categoryRequestingFinish(int requestId, const QVariant& responseData)
{
    int videoType = 0;
    {
        // The lock covers only the lookup; the response is processed and stored after it is
        // released, so other threads do not wait for the write.
        std::lock_guard lock(g_categoryMutex);
        const qsizetype index = g_categoryRequestIds.indexOf(requestId);
        if (index < 0)
            return;
        videoType = kCategoryRequestTypes.at(index);
    }
    // A response that is not a map leaves the stored category as it was.
    if (responseData.typeId() != QMetaType::QVariantMap)
        return;
    setVideoChannelCategory(makeCleanCategoriesData(responseData.toMap()), videoType);
}

// A failed request needs no action: the list stored by an earlier response stays in use.
void userDefaultUtility::categoryRequestingFail(int)
{
}

// The groups come out in this fixed order, whatever the order in the response, and missing or
// empty ones are skipped. With only "catv" and "agev" filled, the result is agev, catv. A position
// therefore does not tell which key a group came from.
QVariantList userDefaultUtility::makeCleanCategoriesData(const QVariantMap& data)
{
    QVariantList out;
    for (const char* key : {"agev", "areav", "catv", "csv", "yearv", "ctypev"}) {
        const QVariant value = data.value(QLatin1String(key));
        if (isNonEmptyCollection(value))
            out.append(value);
    }
    return out;
}

// Hands back the stored value unconverted. The setter accepts lists and maps, so callers have to
// check the type.
QVariant userDefaultUtility::getSearchPlaceHolderAndHotkeywords()
{
    return read(kSearchPlaceHolderAndHotkeywords);
}

void userDefaultUtility::setSearchPlaceHolderAndHotkeywords(const QVariant& value)
{
    if (isNonEmptyCollection(value))
        write(kSearchPlaceHolderAndHotkeywords, value);
}

void userDefaultUtility::getVideoSkipSetting(bool* head, bool* tail)
{
    readFlagPair(kVideoSkipSetting, QStringLiteral("head"), QStringLiteral("tail"), head, tail);
}

// Both flags go under one key in a single write, so a reader never finds one new and one old. The
// same holds for setCMCCWifiLoginSetting.
void userDefaultUtility::setVideoSkipSetting(bool head, bool tail)
{
    write(kVideoSkipSetting, QVariantMap{{QStringLiteral("head"), head}, {QStringLiteral("tail"), tail}});
}

void userDefaultUtility::getCMCCWifiLoginSetting(bool* login, bool* autoLogin)
{
    readFlagPair(kCMCCWifiLogin, QStringLiteral("login"), QStringLiteral("auto login"), login, autoLogin);
}

void userDefaultUtility::setCMCCWifiLoginSetting(bool login, bool autoLogin)
{
    write(kCMCCWifiLogin, QVariantMap{{QStringLiteral("login"), login}, {QStringLiteral("auto login"), autoLogin}});
}

bool userDefaultUtility::getDeviceTokenRegisteredToServerFlag()
{
    return readBool(kDeviceTokenRegistered);
}

void userDefaultUtility::setDeviceTokenRegistered(bool registered)
{
    write(kDeviceTokenRegistered, registered);
}

// An empty stored token comes back as null, so callers need only one test for having no token.
QString userDefaultUtility::getDeviceToken()
{
    const QString token = readString(kDeviceToken);
    return token.isEmpty() ? QString() : token;
}

// A new token has to be registered with the server again, so the registered flag is cleared along
// with the change. The comparison keeps the flag when the same token is set once more; a null
// token is ignored.
void userDefaultUtility::setDeviceToken(const QString& token)
{
    if (token.isNull() || token == readString(kDeviceToken))
        return;
    write(kDeviceToken, token);
    write(kDeviceTokenRegistered, false);
}

QString userDefaultUtility::getLastPassport() { return readString(kLastPassport); }
// A null passport forgets the last one, while an empty text is stored.
void userDefaultUtility::setLastPassport(const QString& passport) { writeText(kLastPassport, passport); }
bool userDefaultUtility::getAutologin() { return readBool(kAutologin); }
void userDefaultUtility::setAutologin(bool autologin) { write(kAutologin, autologin); }
bool userDefaultUtility::getRememberPwd() { return readBool(kRememberPwd); }
void userDefaultUtility::setRememberPwd(bool remember) { write(kRememberPwd, remember); }
bool userDefaultUtility::getPersistentDownloading() { return readBool(kPersistentDownloading); }
void userDefaultUtility::setPersistentDownloading(bool persistent) { write(kPersistentDownloading, persistent); }

// Only numeric types and bool are accepted; a text such as "0.5" gives 0 instead of being
// converted. A result of 0 can thus mean silence or no stored volume.
float userDefaultUtility::getSystemVolume()
{
    const QVariant v = read(kSystemVolume);
    const int id = v.typeId();
    const bool number = id == QMetaType::Double || id == QMetaType::Float || id == QMetaType::LongLong
                        || id == QMetaType::Int || id == QMetaType::Bool;
    return number ? v.toFloat() : 0.0f;
}

// Widening to double is exact, so getSystemVolume gets back the same float.
void userDefaultUtility::saveSystemVolume(float volume)
{
    write(kSystemVolume, double(volume));
}

// Writing an invalid value removes the key. The type test, the same as in getSystemVolume, skips
// the write when no volume is stored.
void userDefaultUtility::clearSystemVolume()
{
    const QVariant v = read(kSystemVolume);
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Float
        || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Bool)
        write(kSystemVolume, QVariant());
}

bool userDefaultUtility::getLastLoadingResourceIsVideo() { return readBool(kLastLoadingResourceIsVideo); }
void userDefaultUtility::setLastLoadingResourceIsVideo(bool isVideo) { write(kLastLoadingResourceIsVideo, isVideo); }
QVariant userDefaultUtility::getLastLoadingImagePaths() { return read(kLastLoadingImagePath); }
// Takes any value as it is; an invalid one removes the key.
void userDefaultUtility::setLastLoadingImagePaths(const QVariant& paths) { write(kLastLoadingImagePath, paths); }

QString userDefaultUtility::getUserId() { return readString(kUserID); }
// An empty id is ignored, so this cannot be used to forget the user.
void userDefaultUtility::setUserId(const QString& userId) { writeNonEmptyText(kUserID, userId); }
bool userDefaultUtility::getWirelessShareSkipsIntro() { return readBool(kWirelessShareSkipsIntro); }
void userDefaultUtility::setWirelessShareSkipsIntro(bool skips) { write(kWirelessShareSkipsIntro, skips); }

QDateTime userDefaultUtility::getLoadingResourceBeginDate() { return readDate(kLoadingResourceBeginDate); }
// An invalid date removes the limit, and the getter then returns an invalid date. The other
// setters of begin and end dates behave the same way.
void userDefaultUtility::setLoadingResourceBeginDate(const QDateTime& d) { writeDate(kLoadingResourceBeginDate, d); }
QDateTime userDefaultUtility::getLoadingResourceEndDate() { return readDate(kLoadingResourceEndDate); }
void userDefaultUtility::setLoadingResourceEndDate(const QDateTime& d) { writeDate(kLoadingResourceEndDate, d); }
QDateTime userDefaultUtility::getAlternateLoadingResourceBeginDate()
{
    return readDate(kAlternateLoadingResourceBeginDate);
}
void userDefaultUtility::setAlternateLoadingResourceBeginDate(const QDateTime& d)
{
    writeDate(kAlternateLoadingResourceBeginDate, d);
}
QDateTime userDefaultUtility::getAlternateLoadingResourceEndDate()
{
    return readDate(kAlternateLoadingResourceEndDate);
}
void userDefaultUtility::setAlternateLoadingResourceEndDate(const QDateTime& d)
{
    writeDate(kAlternateLoadingResourceEndDate, d);
}

QString userDefaultUtility::getLoadingResourcePath() { return readString(kLoadingResourcePath); }
// A null path removes the entry, as in the other setters of resource paths and the address below.
void userDefaultUtility::setLoadingResourcePath(const QString& p) { writeText(kLoadingResourcePath, p); }
QString userDefaultUtility::getAlternateLoadingResourcePath() { return readString(kAlternateLoadingResourcePath); }
void userDefaultUtility::setAlternateLoadingResourcePath(const QString& p)
{
    writeText(kAlternateLoadingResourcePath, p);
}
QString userDefaultUtility::getAdvertLoadingResourcePath() { return readString(kAdvertLoadingResourcePath); }
void userDefaultUtility::setAdvertLoadingResourcePath(const QString& p) { writeText(kAdvertLoadingResourcePath, p); }
QString userDefaultUtility::getLoadingResourceUrl() { return readString(kLoadingResourceUrl); }
void userDefaultUtility::setLoadingResourceUrl(const QString& url) { writeText(kLoadingResourceUrl, url); }

bool userDefaultUtility::getHomePageIntroShowed() { return introShowed(kHomePageIntroShowedVersion); }
// The argument is not used: any call marks the introduction as shown for the running version.
// setPersonalCenterIntroShowed works the same way with its own key.
void userDefaultUtility::setHomePageIntroShowed(bool) { write(kHomePageIntroShowedVersion, applicationVersion()); }
bool userDefaultUtility::getPersonalCenterIntroShowed() { return introShowed(kPersonalCenterIntroShowedVersion); }
void userDefaultUtility::setPersonalCenterIntroShowed(bool)
{
    write(kPersonalCenterIntroShowedVersion, applicationVersion());
}

QString userDefaultUtility::getPrevVersion() { return readString(kPrevVersion); }
// An empty version is ignored, so the last known one stays. The same goes for the partner below.
void userDefaultUtility::setPrevVersion(const QString& version) { writeNonEmptyText(kPrevVersion, version); }
QString userDefaultUtility::getPrevPartner() { return readString(kPrevPartner); }
void userDefaultUtility::setPrevPartner(const QString& partner) { writeNonEmptyText(kPrevPartner, partner); }

bool userDefaultUtility::getAutoPlayNextVideo() { return readBool(kAutoPlayNextVideo); }
void userDefaultUtility::setAutoPlayNextVideo(bool autoPlay) { write(kAutoPlayNextVideo, autoPlay); }

qint64 userDefaultUtility::getUserUseVideoClientTimes()
{
    return defaults().integerForKey(kUserUseVideoClientTimes);
}

// Negative counts are ignored; zero is valid and restarts the count. getNotNoticeUserScore also
// sets it to zero, at its first call under a new version.
void userDefaultUtility::setUserUserVideoClientTimes(qint64 times)
{
    if (times >= 0)
        write(kUserUseVideoClientTimes, qlonglong(times));
}

QDateTime userDefaultUtility::getUserUseVideoClientDate() { return readDate(kUserUseVideoClientDate); }

void userDefaultUtility::setUserUserVideoClientDate(const QDateTime& date)
{
    // Without this test writeDate would remove the stored date for an invalid one; here the old
    // date stays.
    if (date.isValid())
        writeDate(kUserUseVideoClientDate, date);
}

// Converts to local time first, so days change at the device's midnight and not at that of UTC. An
// invalid date gives an empty text.
QString userDefaultUtility::getFormatterDateString(const QDateTime& date)
{
    return date.toLocalTime().toString(QStringLiteral("yyyy/MM/dd"));
}

// Expects both texts from getFormatterDateString; it compares them as they are and does not parse
// them.
bool userDefaultUtility::isDatesSameDay(const QString& first, const QString& second)
{
    return first == second;
}

// Returns 0 for the same local day, 1 for neighbouring days in either order and 2 for anything
// else. Calendar days count, not elapsed hours: 23:00 on one day and 01:00 on the next give 1,
// though only two hours apart. Two invalid dates give 0, since both format to an empty text; one
// invalid and one valid date give 2.
int userDefaultUtility::isDatesAdjacent(const QDateTime& first, const QDateTime& second)
{
    const QString a = getFormatterDateString(first);
    const QString b = getFormatterDateString(second);
    if (isDatesSameDay(a, b))
        return 0;
    if (getFormatterDateString(first.addSecs(86400)) == b || getFormatterDateString(second.addSecs(86400)) == a)
        return 1;
    return 2;
}
