#pragma once
// The sample service's user centre, under "/passport": "/getts.json" hands
// out timestamps, "/login.json" and "/loginwithtoken.json" log accounts in. Every signed
// request must carry "ts" and "verify" = MD5(ts + salt), with the salt of the
// client's information file, and a timestamp less than 3600 s old (checked
// from the request alone, so timestamps survive a restart). Tests can add accounts, read what arrived, and make the next
// requests of a path answer another body or status, or stall.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace sample::usercenter {

struct Account {
    std::string uid; // answered as a number when it is all digits
    std::string passport;
    std::string password;
    std::string token;
    std::string nickname;
    int utype = 1;
    bool vip = false;
    std::string vipExpire;
    // An account read back from the state folder has no password, only
    // these: a random salt and the salted, stretched hashes of the password
    // and of its MD5 (what a login sends), so the folder never holds it.
    std::string passwordSalt = {};
    std::string passwordHash = {};
    std::string passwordMd5Hash = {};
};

// Whether `given` is the account's password, or (`asMd5`) its MD5 in hex.
bool passwordMatches(const Account& account, const std::string& given, bool asMd5 = false);

struct Received {
    std::string path;
    std::string target; // path and raw query
    std::multimap<std::string, std::string> params; // decoded
};

// The next request of the path answers this instead, after `delayMs`
// (a stall); an empty body keeps the service's own answer.
struct Scripted {
    int httpStatus = 200;
    std::string body;
    int delayMs = 0;
};

// The account "viewer@example.com" (uid 10086001, password "p&ss#w0rd=+%",
// token "tok-viewer-1") is always there.
void addAccount(const Account& account);
std::vector<Received> received();
std::vector<Received> receivedOn(const std::string& path);
void scriptNext(const std::string& path, const Scripted& answer, int count = 1);
// Back to the fixture accounts, nothing received, nothing scripted (and
// nothing of usercenter_accounts.h).
void reset();
// The salt the service checks signatures with.
std::string salt();
std::string md5Hex(const std::string& text);

// For the other route files of the user centre.
// Records the request; its scripted answer, if any.
std::optional<Scripted> arrive(const httplib::Request& req);
// Records the request and answers the scripted answer or the answerer's text.
using Answerer = std::function<std::string(const httplib::Request&)>;
void serve(const httplib::Request& req, httplib::Response& res, const Answerer& answer);
// serve(), then the state folder (if any) written: for requests that change
// what is stored.
void serveChange(const httplib::Request& req, httplib::Response& res, const Answerer& answer);
// The signature and the timestamp's age; a refusal text when they fail.
std::optional<std::string> checkSignature(const httplib::Request& req);
std::optional<Account> findAccount(const std::string& passport);
// Changes the stored account of the passport; false when there is none.
bool changeAccount(const std::string& passport, const std::function<void(Account&)>& change);
// An accepted answer holding the account in the service's keys; its
// picture is the service's avatar at the address the request reached.
std::string accountJson(const Account& account, const httplib::Request& req);
// A refused answer: the code in the attachment's "status" and its "msg".
std::string refusal(int code, const std::string& message);
// The text as a JSON string.
std::string jsonText(const std::string& text);

} // namespace sample::usercenter
