/*
 * Answers the partner-operator requests with scripted replies and encrypts phone numbers for the
 * number lookup. Handlers run on the server's threads while tests change the script and read the
 * counts, so one mutex covers both. Each handler counts its request first, so refused and failed
 * requests show up in the hits too. Where a reply depends on the settings, it is built from a
 * copy, after any request checks and scripted failures.
 */
#include "routes/carrier.h"

#include "SampleService.h"
#include "routes/usercenter.h"

#include <httplib.h>
#include <openssl/des.h>
#include <openssl/evp.h>

#include <map>
#include <mutex>

namespace sample::carrier {

namespace {

// Not recursive: code that holds it must not call settings(), hits() or another function here that
// takes it.
std::mutex g_carrierLock;
Settings g_carrierSettings;
std::map<std::string, int> g_carrierHits;

// Counts the request; the answer closes its connection, so that stopping the
// service does not wait for connections the client keeps.
void carrierCount(const httplib::Request& req, httplib::Response& res)
{
    res.set_header("Connection", "close");
    std::lock_guard lock(g_carrierLock);
    ++g_carrierHits[req.path];
}

// Takes one of the scripted failures of a counter; true when one was left.
bool carrierTakeFailure(int Settings::*counter)
{
    // Test and decrement share one lock, so two requests at once cannot both take the last
    // failure. With a counter of 2, two calls return true and the third returns false.
    std::lock_guard lock(g_carrierLock);
    if (g_carrierSettings.*counter <= 0)
        return false;
    --(g_carrierSettings.*counter);
    return true;
}

const std::string& carrierGatewaySalt()
{
    // Read on the first call and kept for the life of the process, so a later change of the
    // setting is not seen.
    static const std::string value = SampleService::infoSetting("CarrierGatewaySalt");
    return value;
}

// The service's own address as the client reached it.
std::string carrierBase(const httplib::Request& req)
{
    return "http://" + req.get_header_value("Host");
}

void carrierJson(httplib::Response& res, const std::string& body)
{
    res.set_content(body, "application/json");
}

} // namespace

Settings settings()
{
    // The copy lets handlers build answers without the lock; two calls in one handler may see
    // different settings.
    std::lock_guard lock(g_carrierLock);
    return g_carrierSettings;
}

void setSettings(const Settings& value)
{
    std::lock_guard lock(g_carrierLock);
    // Replaces every field, the remaining failure counts included, so a caller changing one field
    // starts from settings().
    g_carrierSettings = value;
}

void reset()
{
    std::lock_guard lock(g_carrierLock);
    g_carrierSettings = Settings();
    g_carrierHits.clear();
}

int hits(const std::string& suffix)
{
    std::lock_guard lock(g_carrierLock);
    int total = 0;
    // The size test comes first because the subtraction would wrap around for a path shorter than
    // the suffix. "user.do" adds up both package routes; an empty suffix counts everything.
    for (const auto& [path, count] : g_carrierHits)
        if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            total += count;
    return total;
}

std::string encryptNumber(const std::string& number, const std::string& key)
{
    std::string data = number;
    // The fill is 1 to 8 bytes, each holding the fill's length: 11 digits get five bytes of value
    // 5, making 16, while 8 digits get a whole extra block.
    const size_t fill = 8 - data.size() % 8;
    data.append(fill, char(fill));
    unsigned char keyBytes[8] = {};
    // A longer key is cut at 8 bytes; a shorter one leaves the rest zero.
    for (size_t i = 0; i < 8 && i < key.size(); ++i)
        keyBytes[i] = static_cast<unsigned char>(key[i]);
    std::string out(data.size(), '\0');
    // The operator's format is single DES, which OpenSSL keeps only as deprecated.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    DES_cblock desKey;
    std::memcpy(desKey, keyBytes, 8);
    DES_key_schedule schedule;
    // The unchecked call takes the key as it is; the checked one would refuse text keys whose
    // bytes lack odd parity.
    DES_set_key_unchecked(&desKey, &schedule);
    // The fill made the size a multiple of 8, so the last block stays inside both buffers.
    for (size_t i = 0; i < data.size(); i += 8)
        DES_ecb_encrypt(reinterpret_cast<DES_cblock*>(data.data() + i), reinterpret_cast<DES_cblock*>(out.data() + i),
                        &schedule, DES_ENCRYPT);
#pragma GCC diagnostic pop
    // EVP_EncodeBlock also writes a closing NUL, hence the extra byte: 16 bytes need 24
    // characters, so 25 are reserved and the resize drops the NUL.
    std::string encoded(4 * ((out.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                       reinterpret_cast<const unsigned char*>(out.data()), int(out.size()));
    encoded.resize(size_t(length));
    return encoded;
}

} // namespace sample::carrier

SAMPLE_SERVICE_ROUTES(carrier)(httplib::Server& server, const sample::Context&)
{
    using namespace sample::carrier;
    server.Get("/carrier/api/coop/chinaunicom/ipcheck", [](const httplib::Request& req, httplib::Response& res) {
        carrierCount(req, res);
        if (carrierTakeFailure(&Settings::providerFailures)) {
            res.status = 500;
            return;
        }
        carrierJson(res, settings().providerAnswer);
    });
    server.Get("/carrier/gateway/video/netNumber.do", [](const httplib::Request& req, httplib::Response& res) {
        carrierCount(req, res);
        const std::string signature =
            sample::usercenter::md5Hex("quma" + req.get_param_value("timestamp") + carrierGatewaySalt());
        // Checked before the scripted failure is taken, so a refused request does not use one up.
        if (req.get_param_value("cpid") != "quma" || req.get_param_value("response") != signature) {
            res.status = 403;
            return;
        }
        if (carrierTakeFailure(&Settings::numberFailures)) {
            res.status = 500;
            return;
        }
        // The salt that signs the request is also the DES key here, so the client needs the same
        // value for both.
        carrierJson(res, R"({"mob": ")" + encryptNumber(settings().number, carrierGatewaySalt()) + R"("})");
    });
    for (const char* path : {"/store/web/checkBjuser.do", "/store/web/checkShuser.do"})
        server.Get(path, [](const httplib::Request& req, httplib::Response& res) {
            carrierCount(req, res);
            carrierJson(res, settings().packageAnswer);
        });
    server.Get("/carrier/api/coop/chinaunicom/urltrans", [](const httplib::Request& req, httplib::Response& res) {
        carrierCount(req, res);
        if (!settings().convert) {
            carrierJson(res, R"({"isvideo": false})");
            return;
        }
        const std::string source = req.get_param_value("url");
        const std::string name = source.substr(source.find_last_of('/') + 1);
        carrierJson(res, R"({"isvideo": true, "url": ")" + carrierBase(req) + "/carrier/free/" + name + R"("})");
    });
    server.Get(R"(/carrier/live/(.+))", [](const httplib::Request& req, httplib::Response& res) {
        carrierCount(req, res);
        // A client that follows this is counted a second time, under the /carrier/cdn/ path.
        res.set_redirect("/carrier/cdn/" + req.matches[1].str());
    });
    server.Get(R"(/carrier/(cdn|live-fixed)/(.+))", [](const httplib::Request& req, httplib::Response& res) {
        carrierCount(req, res);
        res.set_content("#EXTM3U\n", "application/vnd.apple.mpegurl");
    });
    server.Get("/carrier/partner/net", [](const httplib::Request& req, httplib::Response& res) {
        carrierCount(req, res);
        // Names the second step's address on the host the client used, so it works on whatever
        // port the service listens.
        carrierJson(res, R"({"url": ")" + carrierBase(req) + R"(/carrier/partner/number"})");
    });
    server.Post("/carrier/partner/number", [](const httplib::Request& req, httplib::Response& res) {
        carrierCount(req, res);
        carrierJson(res, R"({"retCode": "0", "mob": ")" + settings().regionalNumber + R"("})");
    });
    server.Get(R"(/carrier/partner/(net|wap)jifei/)", [](const httplib::Request& req, httplib::Response& res) {
        carrierCount(req, res);
        // The address has no host, so the verdict is to be read from the Location header, not by
        // following it; "rand" goes back as it came.
        res.set_redirect("http://?pay=" + std::to_string(settings().orderVerdict) + "&rand=" + req.get_param_value("rand"));
    });
    server.Get("/carrier/partner/oauth2/access_token", [](const httplib::Request& req, httplib::Response& res) {
        carrierCount(req, res);
        // Any non-empty code is accepted; only the client id is compared.
        if (req.get_param_value("client_id") != "quma" || req.get_param_value("code").empty()) {
            res.status = 400;
            return;
        }
        carrierJson(res, R"({"UserPhone": ")" + settings().partnerPhone + R"("})");
    });
    server.Get("/carrier/iplocate/vrs_iplocate.action", [](const httplib::Request& req, httplib::Response& res) {
        carrierCount(req, res);
        // A script assignment rather than JSON, and fixed: the settings do not change it.
        res.set_content("var ipInfo={ip:'10.20.30.40',city:'sample'}", "text/javascript");
    });
}
