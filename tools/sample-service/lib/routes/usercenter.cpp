// User-centre endpoints of the sample service.
// The host is "<service>/passport" ("UserCenterBase" of the information file).
//   GET /passport/getts.json                   {"status":200,"attachment":{"status":0,"ts":<seconds>}}
//   GET /passport/login.json?passport&pwd&gid  the account, or a refusal in the attachment
//   GET /passport/loginwithtoken.json?passport&token&gid
#include "routes/usercenter.h"
#include "routes/usercenter_accounts.h"

#include "SampleService.h"
#include "SampleState.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace sample::usercenter {

namespace {

// Guards the four containers of this namespace. The mutex is not recursive, so code that already
// holds it must not call findAccount(), changeAccount(), addAccount(), arrive() or another
// function here that takes it. reset() takes the extras lock of usercenter_accounts.cpp while
// holding this one, so the order is this lock first, then that one.
std::mutex g_lock;
std::vector<Account> g_accounts;
std::vector<Received> g_received;
// Answers queued by path, first in, first out. A path keeps its entry after its queue has run
// empty, so arrive() tests for both cases.
std::map<std::string, std::deque<Scripted>> g_scripts;

const Account kViewer{"10086001", "viewer@example.com", "p&ss#w0rd=+%", "tok-viewer-1", "观众", 1, true,
                      "2030-01-01 00:00:00"};

// Expects g_lock to be held. The account is put in on first use and again after reset() has
// emptied the list; once the list holds anything, for example accounts read back, nothing is
// added.
void ensureFixtureLocked()
{
    if (g_accounts.empty())
        g_accounts.push_back(kViewer);
}

} // namespace

// Quotes are included in the result, so callers add none: a"b becomes "a\"b". UTF-8 text passes
// through byte by byte.
std::string jsonText(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

std::string accountJson(const Account& a, const httplib::Request& req)
{
    const std::string avatar = "http://" + req.get_header_value("Host") + "/static/avatar.png";
    // A uid of digits only is written bare, such as 10086001; an empty one or one with another
    // character becomes a JSON string, so the answer stays valid JSON.
    const bool numeric = !a.uid.empty() && a.uid.find_first_not_of("0123456789") == std::string::npos;
    return std::string(R"({"status":200,"attachment":{"status":0,"uid":)") + (numeric ? a.uid : jsonText(a.uid))
        + ",\"passport\":" + jsonText(a.passport) + ",\"nickname\":" + jsonText(a.nickname)
        + ",\"smallimg\":" + jsonText(avatar) + ",\"mobile\":\"\",\"email\":" + jsonText(a.passport)
        + ",\"birthday\":\"1990-01-01\",\"token\":" + jsonText(a.token) + ",\"isVip\":" + (a.vip ? "1" : "0")
        + ",\"vipexpire\":" + jsonText(a.vipExpire) + R"(,"jifen":"120","dengji":"3","gender":1,"utype":)"
        + std::to_string(a.utype) + "}}";
}

// The outer status stays 200, and only the status inside the attachment tells the client that it
// was refused.
std::string refusal(int code, const std::string& message)
{
    return R"({"status":200,"attachment":{"status":)" + std::to_string(code) + ",\"msg\":" + jsonText(message) + "}}";
}

namespace {

constexpr long long kTimestampLifetime = 3600;
constexpr long long kTimestampDrift = 300;

long long nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

std::optional<Scripted> arrive(const httplib::Request& req)
{
    Received entry{req.path, req.target, {}};
    for (const auto& [key, value] : req.params)
        entry.params.emplace(key, value);
    std::lock_guard lock(g_lock);
    // Any first request also sets up the fixture account, before its answerer looks accounts up.
    ensureFixtureLocked();
    g_received.push_back(entry);
    auto found = g_scripts.find(req.path);
    if (found == g_scripts.end() || found->second.empty())
        return std::nullopt;
    // The answer is taken off the queue under the same lock that records the request, so two
    // requests at once cannot both get it.
    Scripted next = found->second.front();
    found->second.pop_front();
    return next;
}

std::optional<std::string> checkSignature(const httplib::Request& req)
{
    const std::string ts = req.get_param_value("ts");
    // The signature covers the "ts" text exactly as it was sent, so it is compared before that
    // text is read as a number.
    if (ts.empty() || req.get_param_value("verify") != md5Hex(ts + salt()))
        return std::string(R"({"status":403,"statusText":"verify failed"})");
    long long issued = 0;
    // stoll throws on text without a leading number and on one too large for long long; both end
    // as a refusal instead of leaving the handler as an exception.
    try {
        issued = std::stoll(ts);
    } catch (...) {
        return std::string(R"({"status":403,"statusText":"bad ts"})");
    }
    // Everything is checked from the request itself: the signature above
    // and the timestamp's age, so a timestamp handed out before a restart
    // stays good for its hour. A little drift ahead of the service's clock
    // is allowed.
    const long long age = nowSeconds() - issued;
    // An age of 3599 passes and 3600 is refused; a timestamp 300 seconds ahead of the clock (age
    // -300) passes and 301 ahead is refused.
    if (age >= kTimestampLifetime || age < -kTimestampDrift)
        return std::string(R"({"status":403,"statusText":"ts expired"})");
    return std::nullopt;
}

// Returns a copy, so the caller can use it without the lock, but changes to it do not reach the
// stored account; use changeAccount() for that. With equal passports the first one added is found.
std::optional<Account> findAccount(const std::string& passport)
{
    std::lock_guard lock(g_lock);
    ensureFixtureLocked();
    for (const Account& a : g_accounts)
        if (a.passport == passport)
            return a;
    return std::nullopt;
}

bool changeAccount(const std::string& passport, const std::function<void(Account&)>& change)
{
    std::lock_guard lock(g_lock);
    ensureFixtureLocked();
    for (Account& a : g_accounts)
        if (a.passport == passport) {
            // Runs with g_lock held, so the callback must only touch the account it is given and
            // not call back into functions that take the lock.
            change(a);
            return true;
        }
    return false;
}

void serveChange(const httplib::Request& req, httplib::Response& res, const Answerer& answer)
{
    serve(req, res, answer);
    // Comes after serve() so that the answerer's changes are already in place, and with no lock
    // held here, because saveAccounts() takes g_lock itself.
    state::changed();
}

void serve(const httplib::Request& req, httplib::Response& res, const Answerer& answer)
{
    res.set_header("Connection", "close");
    const auto scripted = arrive(req);
    // The wait happens after arrive() has released the lock, so a stalled request does not hold up
    // others, and it is already visible in received() while it waits.
    if (scripted && scripted->delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(scripted->delayMs));
    res.status = scripted ? scripted->httpStatus : 200;
    // A scripted body replaces the answerer altogether, so none of its changes happen. With an
    // empty body the answerer runs as usual, and only the status and the delay come from the
    // script.
    const std::string body = scripted && !scripted->body.empty() ? scripted->body : answer(req);
    res.set_content(body, "application/json; charset=utf-8");
}

namespace {

std::string answerTimestamp(const httplib::Request&)
{
    const long long ts = nowSeconds();
    return R"({"status":200,"attachment":{"status":0,"ts":)" + std::to_string(ts) + "}}";
}

std::string answerLogin(const httplib::Request& req)
{
    if (auto refused = checkSignature(req))
        return *refused;
    const auto account = findAccount(req.get_param_value("passport"));
    if (!account)
        return refusal(2, "用户不存在");
    // The client sends the MD5 of the password here, hence the last argument; the plain password
    // would be refused.
    if (!passwordMatches(*account, req.get_param_value("pwd"), true))
        return refusal(3, "密码错误");
    return accountJson(*account, req);
}

std::string answerTokenLogin(const httplib::Request& req)
{
    if (auto refused = checkSignature(req))
        return *refused;
    const auto account = findAccount(req.get_param_value("passport"));
    // An unknown passport and a wrong token get the same refusal, unlike the password login, which
    // tells the two apart with codes 2 and 3.
    if (!account || req.get_param_value("token") != account->token)
        return refusal(4, "token无效");
    return accountJson(*account, req);
}

} // namespace

namespace {

// Two lower-case digits a byte, high half first: 0xab becomes "ab".
std::string hexOf(const unsigned char* bytes, size_t length)
{
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        out += hex[bytes[i] >> 4];
        out += hex[bytes[i] & 15];
    }
    return out;
}

// PBKDF2 with SHA-256: slow enough that a copied state file does not give
// the passwords away cheaply.
std::string stretchedHash(const std::string& salt, const std::string& secret)
{
    unsigned char out[32];
    // The salt goes in as its hex text, not as the bytes behind it. The round count, the digest
    // and the output size are part of what the state folder holds: change one and the stored
    // hashes no longer match their passwords.
    PKCS5_PBKDF2_HMAC(secret.data(), int(secret.size()), reinterpret_cast<const unsigned char*>(salt.data()),
                      int(salt.size()), 20000, EVP_sha256(), sizeof out, out);
    return hexOf(out, sizeof out);
}

// The account with its hashes made from its password (once; kept as they are
// when there is no password, as for an account read back).
Account withPasswordHashes(Account account)
{
    // A hash that is already there is kept, so whoever changes the password must clear the hashes,
    // as answerUpdateUser() does.
    if (account.password.empty() || !account.passwordHash.empty())
        return account;
    unsigned char random[16];
    RAND_bytes(random, sizeof random);
    account.passwordSalt = hexOf(random, sizeof random);
    account.passwordHash = stretchedHash(account.passwordSalt, account.password);
    // The second hash is made from the MD5 text, because a login sends only that, and the plain
    // password cannot be worked out from it when it is compared.
    account.passwordMd5Hash = stretchedHash(account.passwordSalt, md5Hex(account.password));
    return account;
}

} // namespace

std::string md5Hex(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    return hexOf(digest, length);
}

bool passwordMatches(const Account& account, const std::string& given, bool asMd5)
{
    // While the plain password is in memory it decides alone; the hashes count only for an account
    // read back from the state folder.
    if (!account.password.empty())
        return given == (asMd5 ? md5Hex(account.password) : account.password);
    // Neither password nor salt means that no password fits, as for the accounts made by a
    // provider login.
    if (account.passwordSalt.empty())
        return false;
    return stretchedHash(account.passwordSalt, given) == (asMd5 ? account.passwordMd5Hash : account.passwordHash);
}

std::string salt()
{
    // Read once at the first call and kept for the life of the process.
    static const std::string value = SampleService::infoSetting("UserCenterSalt");
    return value;
}

void addAccount(const Account& account)
{
    std::lock_guard lock(g_lock);
    ensureFixtureLocked();
    g_accounts.push_back(account);
}

std::vector<Received> received()
{
    std::lock_guard lock(g_lock);
    return g_received;
}

std::vector<Received> receivedOn(const std::string& path)
{
    std::lock_guard lock(g_lock);
    std::vector<Received> out;
    for (const auto& entry : g_received)
        if (entry.path == path)
            out.push_back(entry);
    return out;
}

void scriptNext(const std::string& path, const Scripted& answer, int count)
{
    std::lock_guard lock(g_lock);
    // Adds behind whatever is still queued for the path; a count of zero or less adds nothing.
    for (int i = 0; i < count; ++i)
        g_scripts[path].push_back(answer);
}

void reset()
{
    std::lock_guard lock(g_lock);
    g_accounts.clear();
    g_received.clear();
    g_scripts.clear();
    // Called with g_lock still held, so it must not reach for that lock itself.
    resetAccountExtras();
}

namespace {

// The accounts as the state folder keeps them: one record each.
void saveAccounts(std::vector<state::Record>& records)
{
    std::lock_guard lock(g_lock);
    ensureFixtureLocked();
    for (Account& a : g_accounts) {
        // The hashes are stored back into the list, so the slow stretching is done once for each
        // password and the salt stays the same from one save to the next. The positions in the
        // record below are those loadAccounts() reads: salt at 3, hashes at 9 and 10.
        a = withPasswordHashes(a);
        records.push_back({"account", a.uid, a.passport, a.passwordSalt, a.token, a.nickname,
                           std::to_string(a.utype), a.vip ? "1" : "0", a.vipExpire, a.passwordHash,
                           a.passwordMd5Hash});
    }
}

void loadAccounts(const std::vector<state::Record>& records)
{
    std::lock_guard lock(g_lock);
    // Records of other kinds and accounts without a passport are passed over. The password is left
    // empty on purpose, which makes passwordMatches() turn to the hashes.
    for (const state::Record& r : records)
        if (state::text(r, 0) == "account" && !state::text(r, 2).empty())
            g_accounts.push_back(Account{state::text(r, 1), state::text(r, 2), {}, state::text(r, 4),
                                         state::text(r, 5), int(state::number(r, 6, 1)), state::number(r, 7) != 0,
                                         state::text(r, 8), state::text(r, 3), state::text(r, 9),
                                         state::text(r, 10)});
}

// A new process has only its fixture accounts and has received nothing.
SAMPLE_SERVICE_STATE(accounts, &saveAccounts, &loadAccounts, &reset);

} // namespace

} // namespace sample::usercenter

SAMPLE_SERVICE_ROUTES(usercenter)(httplib::Server& server, const sample::Context&)
{
    using namespace sample::usercenter;
    // The one route here without a signature check, since a client needs this timestamp before it
    // can sign anything.
    server.Get("/passport/getts.json", [](const httplib::Request& q, httplib::Response& r) { serve(q, r, &answerTimestamp); });
    server.Get("/passport/login.json", [](const httplib::Request& q, httplib::Response& r) { serve(q, r, &answerLogin); });
    server.Get("/passport/loginwithtoken.json",
               [](const httplib::Request& q, httplib::Response& r) { serve(q, r, &answerTokenLogin); });
}
