#pragma once
// The carrier cooperation's hosts and signing texts: values of the
// application's information file, never built into the code and never
// logged. The number key of the national operator is the gateway salt.
#include <QString>

namespace CarrierSettings {

QString gatewayHost();        // the national operator's gateway
QString mobileApiHost();      // the service's mobile API (carrier check, conversion)
QString storeHost();          // the service's store (package states, order sync)
QString partnerSiteHost();    // the regional partner's site (number, order)
QString partnerAuthHost();    // the regional partner's authorisation pages
QString ipLocationHost();     // the service's IP-location script
QString callbackPageHost();   // the service's web pages that hand results back
QString regionalProxyHost();  // the regional free-traffic proxy
QString nationalProxyHost();  // the national free-traffic proxy
// "http://" + the service's mobile web host + "/".
QString spID();

QString partnerSalt();        // 8 characters
QString gatewaySalt();        // 8 characters, also the number key
QString regionalProxySalt();  // 15 characters
QString nationalProxySalt();  // 7 characters
QString partnerClientSecret();

// "cpid" of every operator request.
inline constexpr const char* kContentProviderID = "quma";
// The regional programme's product id.
inline constexpr const char* kRegionalProductID = "8031006300";

} // namespace CarrierSettings
