#pragma once
// Whether the logged-in account may play a fee video. The service is asked
// for the account's passport and one video; the answer goes to the whole
// client by notification: "userAuthSuccess" with the member key the service
// grants ("antileechkey" in the user info), or "userAuthFailed".
//
// At most one signed request is pending: a new one cancels the previous one,
// which then reports as failed. Class operations, main thread.
#include <QString>

class NimbHTTPRequest;

inline constexpr const char* kUserAuthSuccess = "userAuthSuccess";
inline constexpr const char* kUserAuthFailed = "userAuthFailed";
inline constexpr const char* kAntileechKey = "antileechkey";

class payVideoUtility {
public:
    payVideoUtility() = delete;

    // Signed check at the paid-video store; a nil or empty passport posts
    // "userAuthFailed" at once.
    static void sendUserAuthRequest(const QString& passport, const QString& pid, const QString& vid);
    // Unsigned check at the entertainment base; not kept, not cancellable.
    static void sendUserAuthRequest(const QString& passport, const QString& cid, const QString& pid,
                                    const QString& vid);
    static void cancelUserAuthRequest();
    static void userAuthDidSucceed(NimbHTTPRequest& request);
    static void userAuthDidFailed(NimbHTTPRequest& request);

    // MD5 of passport, pid, vid, channel "0" and the signing text of the store.
    static QString signature(const QString& passport, const QString& pid, const QString& vid);
};
