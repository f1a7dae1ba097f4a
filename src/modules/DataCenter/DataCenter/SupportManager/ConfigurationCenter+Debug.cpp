// Debug mode: values of the standard user defaults under "Debug_" keys
// replace production addresses, switches and server answers for testers.
// The test servers are build configuration; here they are paths on the
// configured service host.
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"

#include "modules/Utility/Classes/Additions/URLAdditions.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// The one store behind the debug keys in this file; the helpers below and debugDefaults() reach it
// through here.
platform::UserDefaults& defaults()
{
    return platform::UserDefaults::standard();
}

// Reads a debug switch. It does not ask whether debug mode is on, so callers combine it with
// debugMasterOn() or isDebug().
bool flag(const char* key)
{
    return defaults().boolForKey(QString::fromUtf8(key));
}

// Reads a debug text. Callers tell a null text (no entry) from an empty one: writeWhereAbsent()
// tests for null, overrideOr() for empty.
QString text(const char* key)
{
    return defaults().stringForKey(QString::fromUtf8(key));
}

// Writes `value` when the defaults hold no text (or the given `alsoWhen`).
void writeWhereAbsent(const char* key, const QString& value, const QString* alsoWhen = nullptr)
{
    const QString current = text(key);
    // A tester's own text survives because a non-null entry is kept, even an empty one. With
    // `alsoWhen` one further text counts as absent: for "Debug_TestAdUrl" it is the empty text, so
    // an entry of "" is replaced there but would be kept under the other keys.
    if (current.isNull() || (alsoWhen && current == *alsoWhen))
        defaults().setObject(value, QString::fromUtf8(key));
}

// Base for the test addresses. It is read from the bundle at each call and not cached.
QString testHost()
{
    return platform::Bundle::main().serviceBase();
}

} // namespace

// Gives the class's other code the same store, for example playURLsExpiringTimeInterval(), which
// reads its debug period from it.
platform::UserDefaults& ConfigurationCenter::debugDefaults()
{
    return defaults();
}

// The gate for most overrides: the debug flag of this object and the tester's master switch must
// both be on. With the flag off, the stored switches have no effect on the getters that ask here.
bool ConfigurationCenter::debugMasterOn() const
{
    return isDebug() && flag("Debug_MasterSwitch");
}

void ConfigurationCenter::setIsDebug(bool v)
{
    // The defaults are filled in before m_isDebug is set, so a getter that sees debug mode on
    // already finds the test texts. Turning debug mode off leaves the stored entries as they are.
    if (v) {
        resetDefaultDebugServerUrlForAll();
        if (isTablet())
            resetDefaultDebugServerUrlForIPad();
        else
            resetDefaultDebugServerUrlForIPhone();
        // Without a Settings bundle in the app the master switch is put back to off each time
        // debug mode is turned on. With the bundle present its stored value is kept.
        if (platform::Bundle::main().pathForResource(u"Settings"_s, u"bundle"_s).isEmpty())
            resetMasterSwitch();
    }
    set(m_isDebug, v);
}

void ConfigurationCenter::resetDefaultDebugServerUrlForAll()
{
    const QString host = testHost();
    writeWhereAbsent("Debug_TestServerUrl", host + u"/ipaddev"_s);
    writeWhereAbsent("Debug_TestOpenAPIUrl", host + u"/open_tv"_s);
    writeWhereAbsent("Debug_TestIntraOpenAPIUrl", host);
    // The production address is taken from the field, not from subscribeUrlBase(), which could
    // return the override itself. An entry that merely equals the production address is then
    // replaced by the test one; any other text is kept.
    const QString productionSubscribe = get(m_subscribeUrlBase);
    writeWhereAbsent("Debug_TestSubUrl", host + u"/a/subscribe"_s, &productionSubscribe);
    // The test key is build configuration, like the production keys.
    writeWhereAbsent("Debug_TestOpenAPIKey", platform::Bundle::main().stringForInfoDictionaryKey(u"TestOpenAPIKey"_s));
    writeWhereAbsent("Debug_TestServerYuleUrl", host + u"/iphonedev"_s);
    writeWhereAbsent("Debug_updateTip", u"有新版本了,请更新!"_s);
    writeWhereAbsent("Debug_updateVersion", u"10.0"_s);
    const QString empty = u""_s;
    writeWhereAbsent("Debug_TestAdUrl", host, &empty);
    // These two entries are written unconditionally, unlike their neighbours: turning debug mode
    // on again replaces a domain or period that a tester has entered.
    defaults().setObject(host, u"Debug_TheftproofUrlDomain"_s);
    defaults().setObject(5, u"Debug_TheftproofUrlVaildPeriod"_s);
    writeWhereAbsent("Debug_TestDMUrlAction", host + u"/mobiledata_test/mcc/mc.gif?"_s);
    writeWhereAbsent("Debug_TestDMUrlPlaying", host + u"/mobiledata_test/mvv/mvv.gif?"_s);
    writeWhereAbsent("Debug_TestLogURLPlayingQuality", host + u"/mobiledata_test/caton/video/?"_s);
    defaults().synchronize();
}

void ConfigurationCenter::resetDefaultDebugServerUrlForIPad()
{
    // Tablet and phone share the key "Debug_updateUrl", so setIsDebug() calls just one of the two
    // methods. The first text written stays until it is removed.
    writeWhereAbsent("Debug_updateUrl", testHost() + u"/store/app/tablet"_s);
    defaults().synchronize();
}

void ConfigurationCenter::resetDefaultDebugServerUrlForIPhone()
{
    writeWhereAbsent("Debug_updateUrl", u"itms-apps://store/app/phone"_s);
    defaults().synchronize();
}

void ConfigurationCenter::resetMasterSwitch()
{
    // Turns off everything that depends on debugMasterOn(). The statistics addresses test
    // isDebug() themselves and use their test texts while this switch is off.
    defaults().setBool(false, u"Debug_MasterSwitch"_s);
    defaults().synchronize();
}

// ------------------------------------------------------------ addresses

namespace {

// The override text when it is non-empty, else the production value.
QString overrideOr(bool applies, const char* key, const QString& production)
{
    // Production values are returned without a look at the user defaults when the override does
    // not apply.
    if (!applies)
        return production;
    const QString value = text(key);
    // An empty or missing override falls back to production, so a switch turned on without an
    // address does not produce an empty base.
    return value.isEmpty() ? production : value;
}

// A base that paths are joined to as "%@/path": without the slashes it may
// end in (the configured mobile base does), so that no address gets an
// empty segment ("/mobile//stat/video/").
QString joinableBase(const QString& base)
{
    // Strips every slash at the end, not just one: "host/mobile//" becomes "host/mobile". A base
    // without a final slash comes back unchanged, and an empty one or one made of slashes alone
    // gives an empty text, since the loop stops at zero.
    qsizetype end = base.size();
    while (end > 0 && base.at(end - 1) == QLatin1Char('/'))
        --end;
    return base.left(end);
}

} // namespace

QString ConfigurationCenter::urlBase() const
{
    // The slashes are trimmed after the choice, so a test address typed with a final slash is
    // treated like the production one.
    return joinableBase(
        overrideOr(debugMasterOn() && flag("Debug_TestServerSwitch"), "Debug_TestServerUrl", get(m_urlBase)));
}

QString ConfigurationCenter::urlBase_yule() const
{
    // Has its own switch and address, so this base can be redirected while urlBase() stays on
    // production, and the other way round.
    return joinableBase(overrideOr(debugMasterOn() && flag("Debug_TestServerYuleSwitch"), "Debug_TestServerYuleUrl",
                                   get(m_urlBase_yule)));
}

QString ConfigurationCenter::subscribeUrlBase() const
{
    return overrideOr(debugMasterOn() && flag("Debug_TestSubSwitch"), "Debug_TestSubUrl", get(m_subscribeUrlBase));
}

QString ConfigurationCenter::advertUrlBase() const
{
    return overrideOr(debugMasterOn() && flag("Debug_TestAdvertSwitch"), "Debug_TestAdUrl", get(m_advertUrlBase));
}

QString ConfigurationCenter::openAPIUrlBase() const
{
    // The intra address is asked first and wins when both switches are on. A switch whose address
    // is empty is passed over: with intra on but empty and the other one on and filled, the second
    // address is used.
    if (debugMasterOn()) {
        if (flag("Debug_TestIntraOpenAPISwitch") && !text("Debug_TestIntraOpenAPIUrl").isEmpty())
            return text("Debug_TestIntraOpenAPIUrl");
        if (flag("Debug_TestOpenAPISwitch") && !text("Debug_TestOpenAPIUrl").isEmpty())
            return text("Debug_TestOpenAPIUrl");
    }
    return get(m_openAPIUrlBase);
}

// The statistics addresses use their test text in debug mode unless both
// the master switch and "Debug_TestDMSwitch" are on.
QString ConfigurationCenter::dmUrlAction() const
{
    // With debug mode on, master on and the DM switch on, `test` is false and the production
    // address is used. Turning either switch off makes it true. Outside debug mode it is false
    // whatever the switches say.
    const bool test = isDebug() && !(flag("Debug_MasterSwitch") && flag("Debug_TestDMSwitch"));
    return overrideOr(test, "Debug_TestDMUrlAction", get(m_dmUrlAction));
}

QString ConfigurationCenter::dmUrlPlaying() const
{
    // The same condition as in dmUrlAction(); the three statistics addresses have to switch
    // together, so change it in all of them.
    const bool test = isDebug() && !(flag("Debug_MasterSwitch") && flag("Debug_TestDMSwitch"));
    return overrideOr(test, "Debug_TestDMUrlPlaying", get(m_dmUrlPlaying));
}

QString ConfigurationCenter::logURLPlayingQuality() const
{
    const bool test = isDebug() && !(flag("Debug_MasterSwitch") && flag("Debug_TestDMSwitch"));
    return overrideOr(test, "Debug_TestLogURLPlayingQuality", get(m_logURLPlayingQuality));
}

QString ConfigurationCenter::dmUrlActionTest() const
{
    // The stored test text itself, whatever the switches say. It can be null when debug mode was
    // never turned on, because resetDefaultDebugServerUrlForAll() writes it.
    return text("Debug_TestDMUrlAction");
}

QString ConfigurationCenter::dmUrlPlayingTest() const
{
    return text("Debug_TestDMUrlPlaying");
}

QString ConfigurationCenter::logURLPlayingQualityTest() const
{
    return text("Debug_TestLogURLPlayingQuality");
}

// ------------------------------------------------------------ server answers and switches

bool ConfigurationCenter::playVideoOn3G() const
{
    // Two switches are needed: the first says that the tester's answer counts, the second is that
    // answer. This lets a tester force "no" as well as "yes", while the first one off leaves the
    // server's answer in force.
    if (debugMasterOn() && flag("Debug_Use3GSwitch"))
        return flag("Debug_3GSwitch");
    return get(m_playVideoOn3G);
}

namespace {
// Shared by the four update getters, so that state, tip, version and address come from the same
// source and do not mix test and server values.
bool useDebugUpdate(bool master)
{
    return master && flag("Debug_UseUpadteSwitch");
}
} // namespace

int ConfigurationCenter::updateState() const
{
    // A missing entry gives 0, because an invalid QVariant converts to 0. Unlike the addresses
    // there is no fallback to the server's value once the debug update is on.
    if (useDebugUpdate(debugMasterOn()))
        return static_cast<int>(defaults().objectForKey(u"Debug_updateState"_s).toLongLong());
    return get(m_updateState);
}

QString ConfigurationCenter::updateTip() const
{
    // The text is used as stored, even when it is empty.
    return useDebugUpdate(debugMasterOn()) ? text("Debug_updateTip") : get(m_updateTip);
}

QString ConfigurationCenter::latestVersion() const
{
    return useDebugUpdate(debugMasterOn()) ? text("Debug_updateVersion") : get(m_latestVersion);
}

QString ConfigurationCenter::updateUrl() const
{
    return useDebugUpdate(debugMasterOn()) ? text("Debug_updateUrl") : get(m_updateUrl);
}

bool ConfigurationCenter::isDeubgUserGuidance() const
{
    // While the master switch is on the stored field is ignored, so an unset debug switch reads as
    // off.
    return debugMasterOn() ? flag("Debug_TestUserGuidanceSwitch") : get(m_isDeubgUserGuidance);
}

bool ConfigurationCenter::isLoadAdvert() const
{
    // The root of the advert switches in debug mode: the banner, pause, video and start-picture
    // getters return this value while the master switch is on.
    return debugMasterOn() ? flag("Debug_LoadAdvertSwitch") : get(m_isLoadAdvert);
}

bool ConfigurationCenter::isShowBannerAdvert() const
{
    // Under the master switch one tester switch governs the adverts together; otherwise the banner
    // keeps the separate value from the server.
    return debugMasterOn() ? isLoadAdvert() : get(m_isShowBannerAdvert);
}

bool ConfigurationCenter::isShowPauseAdvert() const
{
    return debugMasterOn() ? isLoadAdvert() : get(m_isShowPauseAdvert);
}

bool ConfigurationCenter::isShowVideoAdvert() const
{
    return debugMasterOn() ? isLoadAdvert() : get(m_isShowVideoAdvert);
}

// ------------------------------------------------------------ debug-only values

bool ConfigurationCenter::playerStreamDebugSwitch() const
{
    return debugMasterOn() && flag("Debug_VideoPlayerStreamSwitch");
}

int ConfigurationCenter::playerStreasmType() const
{
    // The type counts only while the stream switch is on; 0 is returned otherwise, and also when
    // no type is stored.
    return playerStreamDebugSwitch()
        ? static_cast<int>(defaults().objectForKey(u"Debug_VideoPlayerStreamType"_s).toLongLong())
        : 0;
}

bool ConfigurationCenter::noLimitDownloadSwitch() const
{
    return debugMasterOn() && flag("Debug_NoLimitDownloadSwitch");
}

bool ConfigurationCenter::isMonitorPlayerRequestTime() const
{
    return debugMasterOn() && flag("Debug_PlayerRequestTimeMonitorSwitch");
}

bool ConfigurationCenter::isDebugPlayerReqortLog() const
{
    return debugMasterOn() && flag("Debug_PlayerLocalReport");
}

bool ConfigurationCenter::isDebugTheftproofURL() const
{
    return debugMasterOn() && flag("Debug_TheftproofURL");
}

bool ConfigurationCenter::isDebugPlayerIPLimit() const
{
    return debugMasterOn() && flag("Debug_VideoPlayerIPLimit");
}

QString ConfigurationCenter::theftproofUrlTestDomainStr() const
{
    // A null text is the signal for "no replacement", which
    // replacVideoURLDomainForDebugTheftproofURL() tests.
    if (!isDebugTheftproofURL())
        return QString();
    const QString domain = text("Debug_TheftproofUrlDomain");
    // Turns an empty entry into a null text, so callers need a single isNull() test for both
    // "switched off" and "not filled in".
    return domain.isEmpty() ? QString() : domain;
}

QString ConfigurationCenter::advertCacheListUrl() const
{
    // The device decides both the platform number and the position codes, which have to match: 1
    // goes with the ba_ipad_1 and op_ipad_1 codes, 3 with the iPhone ones. The debug advert
    // address applies here too, through advertUrlBase().
    const QString path = isTablet() ? u"/moffm?plat=1&poscode=oad|pad|ba_ipad_1|op_ipad_1"_s
                                    : u"/moffm?plat=3&poscode=oad|pad|ba_iphone_1|op_iphone_1"_s;
    return advertUrlBase() + path;
}

QString ConfigurationCenter::replacVideoURLDomainForDebugTheftproofURL(const QString& url) const
{
    const QString domain = theftproofUrlTestDomainStr();
    const QUrl parsed(url);
    // Local files keep their address, since a downloaded video has no host to exchange. An empty
    // address is returned as it is.
    if (domain.isNull() || url.isEmpty() || parsed.isLocalFile())
        return url;
    // The entry may be a full address or a bare host name. QUrl finds no host in a bare name, so
    // the text itself is used then; from a full address just the host is taken, without scheme or
    // path.
    const QString host = QUrl(domain).host().isEmpty() ? domain : QUrl(domain).host();
    return URLAdditions::stringByReplacingUrlHost(parsed, host);
}
