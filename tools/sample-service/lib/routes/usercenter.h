#pragma once
// The sample service's user centre, under "/passport": "/getts.json" hands
// out timestamps, "/login.json" and "/loginwithtoken.json" log accounts in. Every signed
// request must carry "ts" and "verify" = MD5(ts + salt), with the salt of the
// client's information file, and a timestamp the service issued less than
// 3600 s ago. Tests can add accounts, read what arrived, and make the next
// requests of a path answer another body or status, or stall.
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
};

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
// Back to the fixture accounts, nothing received, nothing scripted.
void reset();
// The salt the service checks signatures with.
std::string salt();
std::string md5Hex(const std::string& text);

// For the user centre's other route files: a JSON string literal of a text;
// the refusal answer of a request whose signature or timestamp fails, or
// nothing; and serving a route as these routes are served (recorded,
// scripted answers first).
std::string quotedJson(const std::string& text);
std::optional<std::string> signatureRefusal(const httplib::Request& req);
void serveRoute(const httplib::Request& req, httplib::Response& res, std::string (*answer)(const httplib::Request&));

} // namespace sample::usercenter
