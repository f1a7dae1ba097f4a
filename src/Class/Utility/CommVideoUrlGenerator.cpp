/*
 * Builds the request addresses of the client and translates filter positions into category codes.
 * The address methods put a template and an ordered list of values through fill, taking the host,
 * versions and user details from the shared ConfigurationCenter on each call, so a change there
 * shows in the next address. The category half loads per-channel tables from userDefaultUtility on
 * first use and keeps them in the generator's members. getChanelVideoCategories picks the method
 * for a channel, which passes its positions to codesForPositions, where the table is loaded if
 * needed and each position is looked up.
 */
#include "Class/Utility/CommVideoUrlGenerator.h"

#include "Class/Utility/userDefaultUtility.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/Utility/Classes/Additions/DateAdditions.h"
#include "modules/Utility/Classes/Additions/URLEncoding.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "platform/foundation/Bundle.h"

namespace {

ConfigurationCenter& center()
{
    return ConfigurationCenter::sharedCenter();
}

bool onCellularNetwork()
{
    return center().currentReachabilityStatus() == platform::ReachableViaWWAN;
}

QString escaped(const QString& text)
{
    return URLEncodeExtended::stringWithStringEncodeUTF8(text);
}

QString bundleText(const char* key)
{
    return platform::Bundle::main().stringForInfoDictionaryKey(QLatin1String(key));
}

} // namespace

// Reserving sets capacity only. The tables stay empty, which is what initDefaultCategory tests to
// decide whether they still have to be loaded.
CommVideoUrlGenerator::CommVideoUrlGenerator()
{
    movieDefaultCategory.reserve(3);
    tvDefaultCategory.reserve(3);
    comicDefaultCategory.reserve(4);
    newsreelDefaultCategory.reserve(2);
    varietyChinaDefaultCategory.reserve(2);
    originalDefaultCategory.reserve(3);
}

// ---------------------------------------------------------------- addresses

namespace {

// The template with each "%@" replaced by the next value, in one pass (so
// escapes inside the values are never read as placeholders).
QString fill(const QString& pattern, const QStringList& values)
{
    // Values are matched to placeholders purely by order, so a template and its list must be
    // changed together: a value left out shifts all later ones into the wrong parameters. With
    // "%@/a?x=%@" and the values "h" and "5" the result is "h/a?x=5".
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // The bound on i + 1 lets a percent sign at the very end of a template be copied as an
        // ordinary character.
        if (pattern.at(i) == QLatin1Char('%') && i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char('@')) {
            // A placeholder beyond the last value becomes empty text, and surplus values are
            // ignored; neither case is reported.
            out += next < values.size() ? values.at(next) : QString();
            ++next;
            // Steps over the "@"; the loop's own increment has only passed the percent sign.
            ++i;
        } else {
            out += pattern.at(i);
        }
    }
    return out;
}

QString num(qint64 value)
{
    return QString::number(value);
}

} // namespace

QUrl CommVideoUrlGenerator::getUserWatchVideoUrl(int type, int code, int videoPlayID, int videoAID, float onTime,
                                                 int wt, int ct, int st) const
{
    // The play time loses its fraction on the way to an integer, so 12.9 seconds is sent as 12.
    // The isnet value is 2 on a cellular network and 1 otherwise, read at the moment the address
    // is built.
    return QUrl(fill(QStringLiteral("%@/stat/video/?type=%@&code=%@&vid=%@&aid=%@&ontime=%@&plat=%@&sysver=%@&uid=%@"
                                    "&sver=%@&partner=%@&isnet=%@&net=&poid=%@&wt=%@&ct=%@&st=%@&pn=%@"),
                     {center().urlBase(), num(type), num(code), num(videoPlayID), num(videoAID), num(qint64(onTime)),
                      QStringLiteral("1"), center().systemVersion(), center().userID(), center().appVersion(),
                      center().partnerID(), onCellularNetwork() ? QStringLiteral("2") : QStringLiteral("1"),
                      QStringLiteral("1"), num(wt), num(ct), num(st), center().hardwarePlatform()}));
}

QUrl CommVideoUrlGenerator::getLoginUrl() const
{
    return QUrl(center().urlBase() + QStringLiteral("/api/authuser.action"));
}

QUrl CommVideoUrlGenerator::getUserCommentUrl() const
{
    return QUrl(fill(QStringLiteral("%@/suggestion/html.action?uid=%@&sver=%@&sysver=%@&plat=%@&res=%@&pn=%@"),
                     {center().urlBase(), center().userID(), center().appVersion(), center().systemVersion(),
                      QStringLiteral("1"), QStringLiteral("600*600"), center().hardwarePlatform()}));
}

QUrl CommVideoUrlGenerator::getHomePageFocusUrl() const
{
    return QUrl(fill(QStringLiteral("%@/api/tvhome.action?a=home&plat=1&sver=%@&mtype=%@&mq=%@&cus=%@"),
                     {center().urlBase(), center().appVersion(), QStringLiteral("1"), QStringLiteral("0"),
                      QStringLiteral("2")}));
}

QUrl CommVideoUrlGenerator::getHomePageSuggestionContentUrl() const
{
    return QUrl(fill(QStringLiteral("%@/api/topics.action?a=home&plat=1&sver=%@&mtype=%@&mq=%@&s="),
                     {center().urlBase(), center().appVersion(), QStringLiteral("1"), QStringLiteral("0")}));
}

QUrl CommVideoUrlGenerator::getHomePageSuggestionVideoListUrl(const QString& pathAndQuery) const
{
    // The path goes in unescaped because it carries its own query. It must already contain a "?",
    // since the template continues with "&plat=1".
    return QUrl(fill(QStringLiteral("%@%@&plat=1&sver=%@&mtype=%@&mq=%@&s=24"),
                     {center().urlBase(), pathAndQuery, center().appVersion(), QStringLiteral("1"),
                      QStringLiteral("0")}));
}

QUrl CommVideoUrlGenerator::getVideoChannelCategoryUrl(int channel) const
{
    return QUrl(fill(QStringLiteral("%@/api/listtype.action?plat=1&sver=%@&c=%@"),
                     {center().urlBase(), center().appVersion(), num(channel)}));
}

QString CommVideoUrlGenerator::getSearchUrlString(int category, const QString& keyword, int videoOrderRule) const
{
    // The second placeholder follows the category directly and receives a whole "&o=" parameter.
    // Category 2 with order 1 gives "c=2&o=1", while category 0 leaves the value empty and gives
    // "c=&o=1".
    return fill(QStringLiteral("%@/api/jsp.action?c=%@%@&wd=%@&tvType=%@&plat=%@&sver=%@&mtype=%@&mq=%@&v=4"),
                {center().urlBase(), category == 0 ? QStringLiteral("") : num(category),
                 QStringLiteral("&o=%1").arg(videoOrderRule), escaped(keyword), QStringLiteral("-1"),
                 QStringLiteral("1"), center().appVersion(), QStringLiteral("1"), QStringLiteral("0")});
}

QUrl CommVideoUrlGenerator::getSuggestionUrl(const QString& keyword) const
{
    // The keyword is escaped before it is inserted, so that an ampersand or a space typed by the
    // user does not break up the query.
    return QUrl(fill(QStringLiteral("%@/api/suggest.action?wd=%@"), {center().urlBase(), escaped(keyword)}));
}

namespace {

// The loading page and the activity zone share this template and differ only in the action name.
// Both ask for page 1 with a size of 10.
QString pageListUrl(const QString& action)
{
    return fill(QStringLiteral("%@/api/%@?platform=%@&product=1&p=1&s=10&plat=%@&sver=%@"),
                {center().urlBase(), action, QStringLiteral("1"), QStringLiteral("1"), center().appVersion()});
}

} // namespace

QString CommVideoUrlGenerator::getLoadingPageUrl() const
{
    return pageListUrl(QStringLiteral("loadingPage.action"));
}

QString CommVideoUrlGenerator::getActivityZoneUrl() const
{
    return pageListUrl(QStringLiteral("activateZone.action"));
}

QString CommVideoUrlGenerator::getSearchSuggestionVideoUrl(const QString& keyword, unsigned count) const
{
    // The page is fixed at 1, so count alone decides how many suggestions are requested.
    return fill(QStringLiteral("%@/api/%@?key=%@&plat=%@&sver=%@&p=%@&s=%@"),
                {center().urlBase(), QStringLiteral("searchRecommend.action"), escaped(keyword), QStringLiteral("1"),
                 center().appVersion(), QStringLiteral("1"), num(int(count))});
}

QString CommVideoUrlGenerator::getStaticsRandomUrl() const
{
    return fill(QStringLiteral("%@/random/%@?poid=1&partner=%@&plat=%@&sver=%@"),
                {center().urlBase(), QStringLiteral("randomUrl.action"), center().partnerID(), QStringLiteral("1"),
                 center().appVersion()});
}

QString CommVideoUrlGenerator::getUpdatingStatisticUrl(const QString& version, const QString& curPartner,
                                                       const QString& prevVersion, const QString& prevPartner) const
{
    // The previous version and partner fill osver and opartner, and the current pair fills sver
    // and partner. The order of the values therefore differs from the order of this method's
    // parameters.
    return fill(QStringLiteral("%@/stat/upgradeAction/index.html?poid=%@&plat=%@&osver=%@&opartner=%@&sver=%@&partner=%@"),
                {center().urlBase(), QStringLiteral("1"), QStringLiteral("1"), prevVersion, prevPartner, version,
                 curPartner});
}

QUrl CommVideoUrlGenerator::getVideoPlayBufferTimesUrl(unsigned vt, int bufferNumber, unsigned totalTime,
                                                       unsigned onTime, bool videoBuffer,
                                                       const QVariantList& videoInfo) const
{
    // videoInfo is a positional list: 0 is the video id, 1 the pid, 2 the cid, 3 the player list
    // id and 4 the HD value. Whoever builds the list must keep this order, because nothing here
    // can detect a swap.
    auto at = [&](int i) { return qint64(Shortcuts::integerValue(Shortcuts::objectOrNilAtIndex(videoInfo, i))); };
    const auto cid = (unsigned long)at(2);
    // The cid also decides the type parameter: 9001 is reported as "my" and every other value as
    // "vrs".
    return _getVideoPlayBufferTimesUrl(center().userID(), (unsigned long)at(0), (unsigned long)at(1), cid,
                                       (unsigned long)at(3), cid == 9001 ? QStringLiteral("my") : QStringLiteral("vrs"),
                                       int(at(4)), vt, QString(), bufferNumber, totalTime, onTime, videoBuffer);
}

QUrl CommVideoUrlGenerator::_getVideoPlayBufferTimesUrl(const QString& uid, unsigned long vid, unsigned long pid,
                                                        unsigned long cid, unsigned long playerListId,
                                                        const QString& type, int hd, unsigned long vt,
                                                        const QString&, int allBufNo, unsigned long totalTime,
                                                        unsigned long onTime, bool videoBuffer) const
{
    // Reports are spread over two statistics hosts by the play id.
    const QString host = bundleText(vid % 2 == 1 ? "BufferStatisticsBaseOdd" : "BufferStatisticsBaseEven");
    // The conversion drops the fraction, so two reports built within the same second carry the
    // same t value.
    const auto seconds = quint64(DateAdditions::timeIntervalSinceReferenceDate());
    // With vid 7 the remainder is 1 and the odd host is used; with vid 8 it is 0 and the even host
    // is used. The code parameter is 5 when videoBuffer is set and 2 otherwise. The unnamed string
    // parameter has no part in the address.
    return QUrl(fill(QStringLiteral("%@/dov.do?method=stat&t=%@&uid=%@&vid=%@&pid=%@&caid=%@&playerListId=%@&type=%@"
                                    "&isHD=%@&vt=%@&allbufno=%@&totTime=%@&ontime=%@&ref=%@&code=%@&drag=-1&seekto=0"
                                    "&pt=%@&vvmark=1&pver=%@&fver=%@"),
                     {host, QString::number(seconds), uid, QString::number(vid), QString::number(pid),
                      QString::number(cid), QString::number(playerListId), type, num(hd), QString::number(vt),
                      num(allBufNo), QString::number(totalTime), QString::number(onTime), bundleText("MobileSiteHost"),
                      videoBuffer ? QStringLiteral("5") : QStringLiteral("2"), QStringLiteral("7"),
                      bundleText("softversion"), onCellularNetwork() ? QStringLiteral("3g") : QStringLiteral("wifi")}));
}

// ---------------------------------------------------------------- category codes

QList<QVariantList>* CommVideoUrlGenerator::getDefaultCategoryArray(int type)
{
    // Returns the address of a member, so callers fill and read the generator's own table. A type
    // without a table, 9001 among them, gives null, which callers have to test.
    switch (type) {
    case 1:
        return &movieDefaultCategory;
    case 2:
        return &tvDefaultCategory;
    case 6:
        return &originalDefaultCategory;
    case 7:
        return &varietyChinaDefaultCategory;
    case 8:
        return &newsreelDefaultCategory;
    case 16:
        return &comicDefaultCategory;
    default:
        return nullptr;
    }
}

bool CommVideoUrlGenerator::initDefaultCategory(int type)
{
    // The stored codes are read on each call, even when the table is already filled, so a lookup
    // fails once the stored codes are missing or empty.
    const auto codes = userDefaultUtility::getVideoChannelCategoryCode(type);
    if (!codes || codes->isEmpty())
        return false;
    // The lists loaded first stay in use for the life of the generator, so
    // they are loaded once instead of being appended on every lookup.
    QList<QVariantList>* table = getDefaultCategoryArray(type);
    // The emptiness test prevents a second load from appending the same dimensions again, which
    // would leave duplicates behind the first set. A type without a table passes through and still
    // returns true, and its positions then read as no filter.
    if (table && table->isEmpty())
        for (const QVariant& dimension : *codes)
            table->append(dimension.toList());
    return true;
}

std::optional<QVariantList> CommVideoUrlGenerator::codesForPositions(int type, const QList<int>& positions)
{
    // Has to come before the table is read, since this call fills it. A failure gives no value at
    // all, which differs from a list of empty codes.
    if (!initDefaultCategory(type))
        return std::nullopt;
    const QList<QVariantList>* table = getDefaultCategoryArray(type);
    QVariantList codes;
    // Position d is looked up in dimension d of the table, so the order of the positions must
    // match the order in which the dimensions were stored.
    for (int d = 0; d < int(positions.size()); ++d) {
        const int p = positions.at(d);
        // The empty code is the default and is replaced only when all the tests below pass. If the
        // first dimension holds "", "a" and "b", position 2 gives "b", while 0, 3 and -1 each keep
        // the empty code. One code is appended per position, so the result is as long as the
        // input.
        QVariant code = QStringLiteral("");
        // Positions come from the same stored lists; anything outside them reads as no filter.
        if (p != 0 && table && d < int(table->size()) && p > 0 && p < int(table->at(d).size()))
            code = table->at(d).at(p);
        codes.append(code);
    }
    return codes;
}

std::optional<QVariantList> CommVideoUrlGenerator::getMovieCategoryArray(int area, int cat, int year)
{
    return codesForPositions(1, {area, cat, year});
}

std::optional<QVariantList> CommVideoUrlGenerator::getTVCategoryArray(int area, int cat, int year)
{
    return codesForPositions(2, {area, cat, year});
}

std::optional<QVariantList> CommVideoUrlGenerator::getComicCategoryArray(int area, int cat, int csIndex, int year)
{
    // Comics have a fourth dimension, csIndex, and it sits before the year. The year is therefore
    // at index 3 here, but at index 2 for movies and TV.
    return codesForPositions(16, {area, cat, csIndex, year});
}

std::optional<QVariantList> CommVideoUrlGenerator::getVarietyChinaCategoryArray(int area, int cat)
{
    return codesForPositions(7, {area, cat});
}

std::optional<QVariantList> CommVideoUrlGenerator::getNewsreelCategoryArray(int cat)
{
    // Unlike the other channels, missing stored codes give an empty list here and not an absent
    // value, so a caller testing for presence sees a result either way.
    return codesForPositions(8, {cat}).value_or(QVariantList());
}

std::optional<QVariantList> CommVideoUrlGenerator::getChanelVideoCategories(const std::optional<QVariantList>& positions,
                                                                            int videoType)
{
    // Absent positions end the lookup before any table is loaded. The same absent result comes
    // back below for a channel type that has no case.
    if (!positions)
        return std::nullopt;
    auto at = [&](int i) { return int(Shortcuts::integerValue(Shortcuts::objectOrNilAtIndex(*positions, i))); };
    // Each case reads as many leading positions as its channel has filters: three for types 1 and
    // 2, four for 16, two for 7 and one for 8 and 9001. Further entries in the list are ignored.
    switch (videoType) {
    case 1:
        return getMovieCategoryArray(at(0), at(1), at(2));
    case 2:
        return getTVCategoryArray(at(0), at(1), at(2));
    case 16:
        return getComicCategoryArray(at(0), at(1), at(2), at(3));
    case 7:
        return getVarietyChinaCategoryArray(at(0), at(1));
    case 8:
        return getNewsreelCategoryArray(at(0));
    case 9001:
        return getBlogaCategoryArray(at(0));
    default:
        return std::nullopt;
    }
}
