/*
 * Builds the addresses for statistics, error feedback, updates and a random page, each as a host,
 * a fixed path and a query string. Callers pass the facts of the event, and the device, user and
 * app values are read from the shared configuration on each call, so nothing is kept between
 * calls. The functions hand ordered pairs to one helper that escapes the values and joins them;
 * they return the text and send nothing.
 */
#include "modules/LogCenter/LogUrlGenerator.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/Utility/Classes/Additions/DateAdditions.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"

#include <QStringList>
#include <QUrl>

#include <utility>
#include <vector>

namespace LogUrlGenerator {

namespace {

using Pairs = std::vector<std::pair<const char*, QString>>;

ConfigurationCenter& config()
{
    return ConfigurationCenter::sharedCenter();
}

QString encoded(const QString& value)
{
    // Without extra arguments Qt keeps only letters, digits and "-._~", so a value cannot break
    // the query: "a&b" becomes "a%26b".
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// "key=value" pairs joined by "&", every value percent-encoded.
QString query(const Pairs& pairs)
{
    // Keys are written unescaped, so they must be plain ASCII without "&" or "=". An empty value
    // still gives "key=", and the pairs keep the order of the list.
    QStringList parts;
    for (const auto& [key, value] : pairs)
        parts.append(QLatin1String(key) + QLatin1Char('=') + encoded(value));
    return parts.join(QLatin1Char('&'));
}

QString text(const QVariantMap& dictionary, const char* key)
{
    return Shortcuts::stringOrEmptyStringForKey(dictionary, QString::fromLatin1(key));
}

// Shared by both getUserWatchVideoUrl overloads, which only turn their input into these eight
// texts. All of them are QString, so the compiler will not notice two swapped arguments.
QString watchUrl(const QString& type, const QString& code, const QString& vid, const QString& aid,
                 const QString& onTime, const QString& wt, const QString& ct, const QString& st)
{
    auto& c = config();
    // "net" is sent with an empty value in each address built here, while "isnet" carries the
    // network parameter from the configuration.
    return c.urlBase() + QStringLiteral("/stat/video/?")
        + query({{"type", type},
                 {"code", code},
                 {"vid", vid},
                 {"aid", aid},
                 {"ontime", onTime},
                 {"plat", c.plat()},
                 {"sysver", c.systemVersion()},
                 {"uid", c.userID()},
                 {"sver", c.appVersion()},
                 {"partner", c.partnerID()},
                 {"isnet", c.getInitNetWorkParams()},
                 {"net", QString()},
                 {"poid", c.poid()},
                 {"wt", wt},
                 {"ct", ct},
                 {"st", st},
                 {"pn", c.hardwarePlatform()}});
}

} // namespace

QString getUserWatchVideoUrl(const QVariantMap& d)
{
    // The category code and the API key travel together: without a category code neither is added.
    // The tail brings its own "&" because it follows a finished query.
    const QString cateCode = text(d, "cateCode");
    QString tail;
    if (!cateCode.isEmpty())
        tail = QLatin1Char('&') + query({{"cateCode", cateCode}, {"api_key", config().getOpenApiKey()}});
    // Some names change on the way: "cateid" is sent as "type" and "playlistid" as "aid". Keys
    // absent from the dictionary give empty values.
    return watchUrl(text(d, "cateid"), text(d, "code"), text(d, "vid"), text(d, "playlistid"),
                    text(d, "logItem_onTime"), text(d, "wt"), text(d, "ct"), text(d, "st"))
        + tail;
}

QString getUserWatchVideoUrl(int type, int code, int videoPlayID, int videoAID, float onTime, int wt, int ct, int st)
{
    // The cast cuts the fraction off, so an onTime of 12.9 is sent as "12". This overload adds no
    // category code or API key.
    return watchUrl(QString::number(type), QString::number(code), QString::number(videoPlayID),
                    QString::number(videoAID), QString::number(qint64(onTime)), QString::number(wt),
                    QString::number(ct), QString::number(st));
}

QString getVideoPlayErrFeedBackUrlWithErrorReason(int reason, const QString& videoTitle, int playID, int aid)
{
    // The reason is an index into this table: 0 gives 3, 3 gives 6, 4 gives 2. Anything outside 0
    // to 4, negatives included, gives 0. The bound 5 in the next line must follow the length of
    // the table.
    static const int kErrorTypes[] = {3, 4, 5, 6, 2};
    const int etype = reason >= 0 && reason < 5 ? kErrorTypes[reason] : 0;
    auto& c = config();
    return c.urlBase() + QStringLiteral("/expire/record.action?")
        + query({{"uid", c.userID()},
                 {"sver", c.appVersion()},
                 {"sysver", c.systemVersion()},
                 {"plat", c.plat()},
                 {"vid", QString::number(playID)},
                 {"aid", QString::number(aid)},
                 {"etype", QString::number(etype)},
                 {"vname", videoTitle},
                 {"isnet", c.getInitNetWorkParams()},
                 {"pn", c.hardwarePlatform()}});
}

// Picks one of two bases from the app's Info dictionary by the parity of the video id. The result
// already ends in "&", so a query can be appended directly.
QString bufferStatisticsHost(bool oddVideoID)
{
    const QString base = platform::Bundle::main().stringForInfoDictionaryKey(
        oddVideoID ? QStringLiteral("BufferStatisticsBaseOdd") : QStringLiteral("BufferStatisticsBaseEven"));
    return base + QStringLiteral("/dov.do?method=stat&");
}

QString mobileSiteHost()
{
    // Returned as it stands in the Info dictionary; the buffer address sends it as "ref", where
    // query() escapes its reserved characters.
    return platform::Bundle::main().stringForInfoDictionaryKey(QStringLiteral("MobileSiteHost"));
}

// Builds the playback statistics address in two variants. With `videoBuffer` true, "allbufno" is
// 1, "code" is 5 and "bd" repeats the onTime value; otherwise they are 0, 2 and empty.
QString getVideoPlayBufferUrlWithDictionary(const QVariantMap& d, bool videoBuffer)
{
    auto& c = config();
    // For these ids zero counts as unknown and is sent blank, whereas onTime and playDuration
    // below are sent as numbers even when 0.
    const QString vid = getBlankStringWhenValueIsZero(d.value(QStringLiteral("vid")));
    const QString caid = getBlankStringWhenValueIsZero(d.value(QStringLiteral("cateid")));
    const QString cateCode = getBlankStringWhenValueIsZero(d.value(QStringLiteral("cateCode")));
    const qint64 quality = Shortcuts::integerForKey(d, QStringLiteral("logItem_quality"));
    const qint64 playDuration = Shortcuts::integerForKey(d, QStringLiteral("logItem_playDuration"));
    const QString onTime = QString::number(Shortcuts::integerForKey(d, QStringLiteral("logItem_onTime")));
    // The quality is translated to the codes of this address: 8 to 31, 2 to 1, 1 to 21, and any
    // other value stays 0.
    int isHD = 0;
    if (quality == 8)
        isHD = 31;
    else if (quality == 2)
        isHD = 1;
    else if (quality == 1)
        isHD = 21;
    const bool pad = platform::Device::current().facts().idiom == platform::InterfaceIdiom::Pad;
    // Whole seconds since the 2001 reference date, not since 1970; the cast drops the fraction.
    const auto seconds = quint64(DateAdditions::timeIntervalSinceReferenceDate());
    // The id's parity selects the host: 1001 goes to the odd base, 1000 to the even one.
    const bool odd = Shortcuts::integerValue(vid) % 2 != 0;
    // A category id of 9001 sends "my" as the type, any other "vrs". "pt" is 7 on a pad and 8
    // elsewhere, and "fver" says "wifi" for every status other than the cellular one, so also when
    // there is no connection.
    QString address = bufferStatisticsHost(odd)
        + query({{"t", QString::number(seconds)},
                 {"uid", c.userID()},
                 {"vid", vid},
                 {"pid", getBlankStringWhenValueIsZero(d.value(QStringLiteral("logItem_pid")))},
                 {"caid", caid},
                 {"playerListId", getBlankStringWhenValueIsZero(d.value(QStringLiteral("playlistid")))},
                 {"type", Shortcuts::integerValue(caid) == 9001 ? QStringLiteral("my") : QStringLiteral("vrs")},
                 {"isHD", QString::number(isHD)},
                 {"vt", QString::number(playDuration)},
                 {"allbufno", videoBuffer ? QStringLiteral("1") : QStringLiteral("0")},
                 {"totTime", getBlankStringWhenValueIsZero(d.value(QStringLiteral("td")))},
                 {"ontime", onTime},
                 {"ref", mobileSiteHost()},
                 {"code", videoBuffer ? QStringLiteral("5") : QStringLiteral("2")},
                 {"drag", QStringLiteral("-1")},
                 {"seekto", QStringLiteral("0")},
                 {"pt", pad ? QStringLiteral("7") : QStringLiteral("8")},
                 {"vvmark", QStringLiteral("1")},
                 {"pver", c.appVersion()},
                 {"fver", c.currentReachabilityStatus() == platform::ReachableViaWWAN
                     ? QStringLiteral("3g") : QStringLiteral("wifi")},
                 {"bd", videoBuffer ? onTime : QString()}});
    // Added only for a category code above zero, since the helper has already blanked the rest.
    if (!cateCode.isEmpty())
        address += QLatin1Char('&') + query({{"cateCode", cateCode}});
    return address;
}

QString getUpdatingStatisticUrl(const QString& currentVersion, const QString& currentPartner,
                                const QString& previousVersion, const QString& previousPartner)
{
    auto& c = config();
    // The previous values go out as "osver" and "opartner", the current ones as "sver" and
    // "partner". They come from the caller, not the configuration, because the configuration is
    // asked only for the running app's data.
    return c.urlBase() + QStringLiteral("/stat/upgradeAction/index.html?")
        + query({{"poid", c.poid()},
                 {"plat", c.plat()},
                 {"osver", previousVersion},
                 {"opartner", previousPartner},
                 {"sver", currentVersion},
                 {"partner", currentPartner}});
}

QString getRandomWebUrl()
{
    auto& c = config();
    return c.urlBase() + QStringLiteral("/random/randomUrl.action?")
        + query({{"poid", c.poid()}, {"partner", c.partnerID()}, {"plat", c.plat()}, {"sver", c.appVersion()}});
}

QString getBlankStringWhenValueIsZero(const QVariant& value)
{
    // Negative numbers are blanked as well as zero: 0 and -1 give the empty text, 12 gives "12".
    // The result is never null from this branch, and missing or null values are caught before any
    // number is read.
    if (!value.isValid() || Shortcuts::isNullObject(value) || Shortcuts::integerValue(value) <= 0)
        return QStringLiteral("");
    return Shortcuts::descriptionText(value);
}

} // namespace LogUrlGenerator
