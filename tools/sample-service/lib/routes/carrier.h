#pragma once
// The sample service's partner-operator routes (all under "/carrier" but the
// package states, which live on the store):
//   GET  /carrier/api/coop/chinaunicom/ipcheck        carrier check
//   GET  /carrier/gateway/video/netNumber.do          number lookup (signed; "mob" DES-encrypted)
//   GET  /store/web/checkBjuser.do, checkShuser.do    package state of a number
//   GET  /carrier/api/coop/chinaunicom/urltrans       address conversion
//   GET  /carrier/live/<name>                         a live stream redirecting to /carrier/cdn/<name>
//   GET  /carrier/live-fixed/<name>                   a live stream that does not redirect
//   GET  /carrier/partner/net (+ POST /carrier/partner/number)  regional number, two steps
//   GET  /carrier/partner/netjifei/, /wapjifei/       regional order: redirects to "http://?pay=<verdict>"
//   GET  /carrier/partner/oauth2/access_token         partner login token
//   GET  /carrier/iplocate/vrs_iplocate.action        the device's public address
// Tests set the answers through settings() and read what arrived with hits().
#include <string>

namespace sample::carrier {

struct Settings {
    std::string providerAnswer = R"({"cooperator": 0, "province": 9})";
    int providerFailures = 0;     // the next carrier checks answer 500
    std::string number = "13012345678";
    int numberFailures = 0;       // the next number lookups answer 500
    std::string packageAnswer = R"({"play": true, "payresult": 1})";
    bool convert = true;          // conversions answer "isvideo": true
    std::string regionalNumber = "13987654321";
    int orderVerdict = 2;         // the "pay" of the regional order's redirect
    std::string partnerPhone = "13500001111";
};

// A copy of the current settings, and a change applied under the lock.
Settings settings();
void setSettings(const Settings& value);
void reset();
// Requests whose path ends with `suffix`, since the last reset.
int hits(const std::string& suffix);
// The operator's encrypted form of a number: DES-ECB with the first 8 bytes
// of `key`, PKCS#5 fill, Base64.
std::string encryptNumber(const std::string& number, const std::string& key);

} // namespace sample::carrier
