/*
 * Reads the carrier hosts and signing texts by key from the main bundle's information file. Each
 * call looks its value up again and nothing is kept here, so callers need no set-up order. The
 * signing texts come back as stored, and the hashing is left to the callers.
 */
#include "modules/CarrierCooperation/CarrierCooperation/CarrierSettings.h"

#include "modules/DataCenter/DataCenter/SupportManager/EndpointSupport.h"
#include "platform/foundation/Bundle.h"

using namespace Qt::StringLiterals;

namespace CarrierSettings {

namespace {
QString carrierSetting(const char* key)
{
    return EndpointSupport::orEmpty(platform::Bundle::main().stringForInfoDictionaryKey(QString::fromLatin1(key)));
}
} // namespace

QString gatewayHost() { return carrierSetting("CarrierGatewayBase"); }
QString mobileApiHost() { return carrierSetting("CarrierMobileApiBase"); }
// Unlike the other hosts, this one comes from the shared endpoint support and has no carrier key
// of its own.
QString storeHost() { return EndpointSupport::storeServiceHost(); }
QString partnerSiteHost() { return carrierSetting("CarrierPartnerSiteBase"); }
QString partnerAuthHost() { return carrierSetting("CarrierPartnerAuthBase"); }
QString ipLocationHost() { return carrierSetting("CarrierIPLocationBase"); }
QString callbackPageHost() { return carrierSetting("CarrierCallbackPageBase"); }
QString regionalProxyHost() { return carrierSetting("CarrierRegionalProxyBase"); }
QString nationalProxyHost() { return carrierSetting("CarrierNationalProxyBase"); }
// The setting must hold the bare host, because the scheme and the closing slash are added here.
QString spID() { return u"http://"_s + carrierSetting("MobileSiteHost") + u"/"_s; }

QString partnerSalt() { return carrierSetting("CarrierPartnerSalt"); }
QString gatewaySalt() { return carrierSetting("CarrierGatewaySalt"); }
QString regionalProxySalt() { return carrierSetting("CarrierRegionalProxySalt"); }
QString nationalProxySalt() { return carrierSetting("CarrierNationalProxySalt"); }
QString partnerClientSecret() { return carrierSetting("CarrierPartnerClientSecret"); }

} // namespace CarrierSettings
