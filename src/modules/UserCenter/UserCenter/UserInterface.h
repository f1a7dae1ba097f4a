#pragma once
// One stored service account: its fields, whether the user logged out of it
// and, for an account that came in through an outside provider, that
// provider. Each account is kept as its JSON text in its own keychain item
// ("qumaVideoUserCenter/<uid>"); the list of uids lives in the user defaults
// (UserCenter).
//
// Accounts are made and updated on the main thread and on the request
// engine's workers (answers are parsed there): every access goes through
// the account's own lock, and the getters answer copies. Nothing here is
// logged.
#include "modules/UserCenter/UserCenter/ProviderItem.h"
#include "modules/UserCenter/UserCenter/UserDataModel.h"

#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <mutex>

class UserInterface;
using UserInterfacePtr = std::shared_ptr<UserInterface>;

class UserInterface {
public:
    UserInterface() = default;
    // The model from the dictionary, "isLogout" (false when absent) and the
    // provider from "providerKey" when present.
    explicit UserInterface(const QVariantMap& dic);
    UserInterface(const UserInterface&) = delete;
    UserInterface& operator=(const UserInterface&) = delete;

    // Updates the model and saves the account.
    void updateWithDic(const QVariantMap& dic);
    // The model's fields, "isLogout" and, with a provider, "providerKey".
    QVariantMap toDictionary() const;

    // False when the keychain could not be written or no uid is set.
    bool saveToKeychain() const;
    bool deleteDataInKeychain() const;
    // Whether a readable account is stored for the uid (false for none).
    static bool isUserInterfaceExist(const QString& uid);
    // The stored account; none when no item exists or when its value is not
    // a JSON object (such an item is left as it is).
    static UserInterfacePtr loadUserInterfaceViaUid(const QString& uid);
    static QString getOwnerKeychainKey(const QString& uid);

    // Valid exactly while the user has not logged out of it.
    bool isValid() const;
    // Marks the account logged out and saves it; it stays stored.
    void logout();
    bool isLogout() const;
    void setIsLogout(bool logout);
    bool isAuthorizeExpired() const { return false; }
    // With a provider, or an account kind of 31 or 32.
    bool isThirdPartyUser() const;
    void setPassword(const QString& password);

    QString getModelPassport() const;
    QString getModelPassword() const;
    QString getModelNickname() const;
    QString getModelProfileImage() const;
    QString getModelMobile() const;
    QString getModelEmail() const;
    QString getModelBirthday() const;
    // A member: the flag is set and the expiry ("yyyy-MM-dd HH:mm:ss" in the
    // device's zone) is not before now; an expiry that does not read as a
    // date counts as not expired, an empty one as no membership.
    bool getModelIsVip() const;
    QString getModelVipExpire() const;
    QString getModelRequestToken() const;
    QString getModelUid() const;
    int getModelGender() const;
    int getModelLoginTpye() const;
    QString getModelScore() const;
    QString getModelGrade() const;

    ProviderItemPtr providerItem() const;
    void setProviderItem(const ProviderItemPtr& provider);
    UserDataModel dataModel() const;
    void setDataModel(const UserDataModel& model);

private:
    template <class T>
    T read(T UserDataModel::*field) const
    {
        std::lock_guard lock(m_lock);
        return m_model.*field;
    }
    QVariantMap toDictionaryLocked() const;

    mutable std::mutex m_lock;
    UserDataModel m_model;
    bool m_isLogout = false;
    ProviderItemPtr m_providerItem; // never changed in place once set
};

Q_DECLARE_METATYPE(UserInterfacePtr)
