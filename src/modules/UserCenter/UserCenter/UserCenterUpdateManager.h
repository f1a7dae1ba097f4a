#pragma once
// Changes to the logged-in account's profile on the service: the avatar (a
// multipart POST of its own, "/avatar/upload.json"), password and nickname
// ("/updateuser.json"), birthday, gender, mobile and e-mail
// ("/updateuserinfo.json"), score and grade ("/biz.json") and the position
// ("/position.json"); the GET updates go through the channel.
//
// Each request carries the account fields it will change (field names of
// UserDataModel); only that request's accepted answer writes them into the
// current account, so a refused change never reaches it through a later
// answer. An accepted avatar answer sets the new picture's address.
//
// Requests start on the main thread; GET answers are parsed on the engine's
// worker (which updates the account there), the avatar's on the main thread.
// Old and new passwords go in the query as the service requires
// (percent-encoded), never in a log.
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"
#include "modules/Utility/Classes/M9/Singleton.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>

class NimbFormDataRequest;

namespace platform::ui {
class Image;
}

struct UserCoordinate {
    double latitude = 0;
    double longitude = 0;
};

class UserCenterUpdateManager : public m9::GuardedSingleton<UserCenterUpdateManager> {
    friend class m9::GuardedSingleton<UserCenterUpdateManager>;

public:
    static UserCenterUpdateManager& shareInstance() { return sharedInstance(); }

    // Missing arguments (a null text, a null picture) fail with code 64.
    // The picture is redrawn to 90 x 90 points at the main screen's scale and
    // sent as the one JPEG part "avatar". An upload still in flight is
    // cancelled first; its requester hears nothing.
    void updateUserProfileImage(const QString& passport, const platform::ui::Image& image, const QString& token,
                                const RequestItemPtr& item);
    // A non-empty nickname is checked first (code 1 with the rule's text).
    void updateUserPassword(const QString& passport, const QString& password, const QString& newPassword,
                            const QString& nick, const RequestItemPtr& item);
    void updateUserBirthday(const QString& passport, const QString& birthday, int gender, const QString& mobile,
                            const QString& email, const RequestItemPtr& item);
    void updateUserScore(const QString& passport, const QString& score, const QString& grade,
                         const RequestItemPtr& item);
    // "x" the longitude, "y" the latitude, "z" the altitude, six decimals each.
    void updateUserCoordinate(const QString& passport, UserCoordinate coordinate, double altitude,
                              const RequestItemPtr& item);
    void cancelProfileUpdateRequest();

    // 2 to 12 UTF-16 units of Chinese (any 3-byte UTF-8 form), ASCII letters
    // and digits, not beginning with a reserved word nor holding a reserved
    // name; the broken rule's text otherwise.
    static bool isNickNameValid(const QString& nick, QString* errorString);
    // The text of a service's refusal code of a nickname; none for codes
    // without one.
    static QString getUpdateNickErrorStringVia(int code);

    // How a refused attachment becomes the failure dictionary.
    using RefusalHandler = std::function<QVariantMap(const QVariantMap& attachment)>;
    // The attachment of an accepted answer, after the request's own changes
    // (and a new avatar address) were written into the current account with
    // `apply`; a refusal through the handler; else the failure dictionary.
    static QVariant parseUpdateResult(const QString& text, const QVariantMap& changes, const RefusalHandler& refusal,
                                      bool apply = true);
    static QVariantMap DealwithUpdateNickErrorCode(const QVariantMap& attachment);
    // Status 1 logs the current user out and answers code 4.
    static QVariantMap DealwithUpdateProfileImageErrorCode(const QVariantMap& attachment);
    static QVariantMap DealwithDefaultUpdateErrorCode(const QVariantMap& attachment);

    std::shared_ptr<NimbFormDataRequest> updateAvatarRequest() const;

private:
    UserCenterUpdateManager() = default;
    ~UserCenterUpdateManager();
    // Fills the item for a GET update and enters it into the channel.
    void sendUpdate(const RequestItemPtr& item, const char* path, const QVariantMap& params,
                    const QVariantMap& changes, const RefusalHandler& refusal);
    void avatarFinished(NimbFormDataRequest* request, const RequestItemPtr& item, bool failed);

    mutable std::mutex m_lock;
    std::shared_ptr<NimbFormDataRequest> m_updateAvatarRequest;
};
