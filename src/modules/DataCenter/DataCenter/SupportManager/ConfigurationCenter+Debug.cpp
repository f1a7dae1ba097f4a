// Debug mode: values of the standard user defaults under "Debug_" keys
// replace production addresses, switches and server answers for testers.
// The test servers are build configuration; here they are paths on the
// configured service host.
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"

#include "modules/Utility/Classes/Additions/URLAdditions.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"

#include <QUrl>

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

platform::UserDefaults& defaults()
{
    return platform::UserDefaults::standard();
}

bool flag(const char* key)
{
    return defaults().boolForKey(S(key));
}

QString text(const char* key)
{
    return defaults().stringForKey(S(key));
}

// Writes `value` when the defaults hold no text (or the given `alsoWhen`).
void writeWhereAbsent(const char* key, const QString& value, const QString* alsoWhen = nullptr)
{
    const QString current = text(key);
    if (current.isNull() || (alsoWhen && current == *alsoWhen))
        defaults().setObject(value, S(key));
}

QString testHost()
{
    return platform::Bundle::main().serviceBase();
}

} // namespace

platform::UserDefaults& ConfigurationCenter::debugDefaults()
{
    return defaults();
}

bool ConfigurationCenter::debugMasterOn() const
{
    return isDebug() && flag("Debug_MasterSwitch");
}

void ConfigurationCenter::setIsDebug(bool v)
{
    if (v) {
        resetDefaultDebugServerUrlForAll();
        if (isTablet())
            resetDefaultDebugServerUrlForIPad();
        else
            resetDefaultDebugServerUrlForIPhone();
        if (platform::Bundle::main().pathForResource(S("Settings"), S("bundle")).isEmpty())
            resetMasterSwitch();
    }
    set(m_isDebug, v);
}

void ConfigurationCenter::resetDefaultDebugServerUrlForAll()
{
    const QString host = testHost();
    writeWhereAbsent("Debug_TestServerUrl", host + S("/ipaddev"));
    writeWhereAbsent("Debug_TestOpenAPIUrl", host + S("/open_tv"));
    writeWhereAbsent("Debug_TestIntraOpenAPIUrl", host);
    const QString productionSubscribe = get(m_subscribeUrlBase);
    writeWhereAbsent("Debug_TestSubUrl", host + S("/a/subscribe"), &productionSubscribe);
    // The test key is build configuration, like the production keys.
    writeWhereAbsent("Debug_TestOpenAPIKey", platform::Bundle::main().stringForInfoDictionaryKey(S("TestOpenAPIKey")));
    writeWhereAbsent("Debug_TestServerYuleUrl", host + S("/iphonedev"));
    writeWhereAbsent("Debug_updateTip", S("有新版本了,请更新!"));
    writeWhereAbsent("Debug_updateVersion", S("10.0"));
    const QString empty = S("");
    writeWhereAbsent("Debug_TestAdUrl", host, &empty);
    defaults().setObject(host, S("Debug_TheftproofUrlDomain"));
    defaults().setObject(5, S("Debug_TheftproofUrlVaildPeriod"));
    writeWhereAbsent("Debug_TestDMUrlAction", host + S("/mobiledata_test/mcc/mc.gif?"));
    writeWhereAbsent("Debug_TestDMUrlPlaying", host + S("/mobiledata_test/mvv/mvv.gif?"));
    writeWhereAbsent("Debug_TestLogURLPlayingQuality", host + S("/mobiledata_test/caton/video/?"));
    defaults().synchronize();
}

void ConfigurationCenter::resetDefaultDebugServerUrlForIPad()
{
    writeWhereAbsent("Debug_updateUrl", testHost() + S("/store/app/tablet"));
    defaults().synchronize();
}

void ConfigurationCenter::resetDefaultDebugServerUrlForIPhone()
{
    writeWhereAbsent("Debug_updateUrl", S("itms-apps://store/app/phone"));
    defaults().synchronize();
}

void ConfigurationCenter::resetMasterSwitch()
{
    defaults().setBool(false, S("Debug_MasterSwitch"));
    defaults().synchronize();
}

// ------------------------------------------------------------ addresses

namespace {

// The override text when it is non-empty, else the production value.
QString overrideOr(bool applies, const char* key, const QString& production)
{
    if (!applies)
        return production;
    const QString value = text(key);
    return value.isEmpty() ? production : value;
}

} // namespace

QString ConfigurationCenter::urlBase() const
{
    return overrideOr(debugMasterOn() && flag("Debug_TestServerSwitch"), "Debug_TestServerUrl", get(m_urlBase));
}

QString ConfigurationCenter::urlBase_yule() const
{
    return overrideOr(debugMasterOn() && flag("Debug_TestServerYuleSwitch"), "Debug_TestServerYuleUrl",
                      get(m_urlBase_yule));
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
    const bool test = isDebug() && !(flag("Debug_MasterSwitch") && flag("Debug_TestDMSwitch"));
    return overrideOr(test, "Debug_TestDMUrlAction", get(m_dmUrlAction));
}

QString ConfigurationCenter::dmUrlPlaying() const
{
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
    if (debugMasterOn() && flag("Debug_Use3GSwitch"))
        return flag("Debug_3GSwitch");
    return get(m_playVideoOn3G);
}

namespace {
bool useDebugUpdate(bool master)
{
    return master && flag("Debug_UseUpadteSwitch");
}
} // namespace

int ConfigurationCenter::updateState() const
{
    if (useDebugUpdate(debugMasterOn()))
        return static_cast<int>(defaults().objectForKey(S("Debug_updateState")).toLongLong());
    return get(m_updateState);
}

QString ConfigurationCenter::updateTip() const
{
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
    return debugMasterOn() ? flag("Debug_TestUserGuidanceSwitch") : get(m_isDeubgUserGuidance);
}

bool ConfigurationCenter::isLoadAdvert() const
{
    return debugMasterOn() ? flag("Debug_LoadAdvertSwitch") : get(m_isLoadAdvert);
}

bool ConfigurationCenter::isShowBannerAdvert() const
{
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
    return playerStreamDebugSwitch()
        ? static_cast<int>(defaults().objectForKey(S("Debug_VideoPlayerStreamType")).toLongLong())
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
    if (!isDebugTheftproofURL())
        return QString();
    const QString domain = text("Debug_TheftproofUrlDomain");
    return domain.isEmpty() ? QString() : domain;
}

QString ConfigurationCenter::advertCacheListUrl() const
{
    const QString path = isTablet() ? S("/moffm?plat=1&poscode=oad|pad|ba_ipad_1|op_ipad_1")
                                    : S("/moffm?plat=3&poscode=oad|pad|ba_iphone_1|op_iphone_1");
    return advertUrlBase() + path;
}

QString ConfigurationCenter::replacVideoURLDomainForDebugTheftproofURL(const QString& url) const
{
    const QString domain = theftproofUrlTestDomainStr();
    const QUrl parsed(url);
    if (domain.isNull() || url.isEmpty() || parsed.isLocalFile())
        return url;
    const QString host = QUrl(domain).host().isEmpty() ? domain : QUrl(domain).host();
    return URLAdditions::stringByReplacingUrlHost(parsed, host);
}
