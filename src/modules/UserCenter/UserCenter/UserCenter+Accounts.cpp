// The facade's entries of registration, outside providers, binding and
// sharing, and profile updates: each checks the current user where it needs
// one, supplies its passport, token or stored fields, and hands the work to
// the manager of its module.
#include "modules/UserCenter/UserCenter/UserCenter.h"

#include "modules/UserCenter/UserCenter/UserCenterCommonManager.h"
#include "modules/UserCenter/UserCenter/UserCenterRegisterManager.h"
#include "modules/UserCenter/UserCenter/UserCenterShareManager.h"
#include "modules/UserCenter/UserCenter/UserCenterUpdateManager.h"

namespace {

// A text given, or the empty text (never a null one).
QString accountsTextOrEmpty(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

// ------------------------------------------------------------ registration

void UserCenter::requestAuthCode(const RequestItemPtr& item)
{
    // The registration entries do not ask for a current account, so they work while nobody is
    // logged in.
    UserCenterRegisterManager::shareInstance().getAuthCode(item);
}

void UserCenter::cancelAuthCodeRequest()
{
    UserCenterRegisterManager::shareInstance().cancelAuthCodeRequest();
}

// The passport is the one typed by the caller, not that of the current account, which this call
// neither reads nor changes.
void UserCenter::registerWithPassport(const QString& passport, const QString& password, const QString& authCode,
                                      const RequestItemPtr& item)
{
    UserCenterRegisterManager::shareInstance().registerWithPassport(passport, password, authCode, item);
}

// ------------------------------------------------------------ providers

void UserCenter::requestThirdPartyList(const RequestItemPtr& item)
{
    // The list is also available without a valid account: the manager then gets a null passport
    // and no error is sent.
    const UserInterfacePtr user = getCurrentUser();
    UserCenterCommonManager::shareInstance().requestThirdPartyList(user ? user->getModelPassport() : QString(), item);
}

void UserCenter::reflashUserInfo(const RequestItemPtr& item)
{
    // The pointer is fetched once and kept, so passport and token come from the same account even
    // if another becomes current in between. The other methods here follow the same pattern.
    const UserInterfacePtr user = getCurrentUser();
    if (!user) {
        // The item must be answered before returning, since the caller waits on it for an outcome.
        // The code is chosen from the account's state: 2 when there is none or it is logged out, 4
        // when it is otherwise invalid.
        sendErrorCodeViaRequestItem(item);
        return;
    }
    UserCenterCommonManager::shareInstance().reflushWithPassport(user->getModelPassport(),
                                                                 user->getModelRequestToken(), item);
}

// ------------------------------------------------------------ binding and sharing

QString UserCenter::constructBindUrlWithProvider(const ProviderItemPtr& provider)
{
    // There is no request item to carry an error here, so a null text is the sign that no valid
    // account exists.
    const UserInterfacePtr user = getCurrentUser();
    if (!user)
        return QString();
    return UserCenterShareManager::shareInstance().constructUserBindUrlWithProvider(user->getModelPassport(), provider);
}

void UserCenter::parseBindResultWithString(const QString& text, const RequestItemPtr& item)
{
    // Works on the text alone; unlike its neighbours it does not look at the current account
    // first.
    UserCenterShareManager::shareInstance().parseBindResultWithString(text, item);
}

void UserCenter::unbindFromThirdParty(const ProviderItemPtr& provider, const RequestItemPtr& item)
{
    // The account is checked before the provider is touched; the provider itself is passed on
    // unchecked.
    const UserInterfacePtr user = getCurrentUser();
    if (!user) {
        sendErrorCodeViaRequestItem(item);
        return;
    }
    UserCenterShareManager::shareInstance().unbindUser(user->getModelPassport(), provider, item);
}

void UserCenter::getBindList(const RequestItemPtr& item)
{
    // The list is asked for the current account only; the caller cannot name another passport.
    const UserInterfacePtr user = getCurrentUser();
    if (!user) {
        sendErrorCodeViaRequestItem(item);
        return;
    }
    UserCenterShareManager::shareInstance().getBindListFor(user->getModelPassport(), item);
}

void UserCenter::shareTwitterWithContent(const QString& content, const QString& videoId, const QString& videoTypeID,
                                         const ProviderItemPtr& provider, const RequestItemPtr& item)
{
    // Content, video id and type go on exactly as given, without the null-to-empty step that the
    // profile updates below apply.
    const UserInterfacePtr user = getCurrentUser();
    if (!user) {
        sendErrorCodeViaRequestItem(item);
        return;
    }
    UserCenterShareManager::shareInstance().shareUser(user->getModelPassport(), content, videoId, videoTypeID,
                                                      provider, item);
}

// ------------------------------------------------------------ profile updates

void UserCenter::updateUserProfileImage(const platform::ui::Image& image, const RequestItemPtr& item)
{
    // The image request needs the token as well as the passport; the text updates below hand over
    // no token.
    const UserInterfacePtr user = getCurrentUser();
    if (!user) {
        sendErrorCodeViaRequestItem(item);
        return;
    }
    UserCenterUpdateManager::shareInstance().updateUserProfileImage(user->getModelPassport(), image,
                                                                   user->getModelRequestToken(), item);
}

void UserCenter::updateUserPassword(const QString& newPassword, const QString& nick, const RequestItemPtr& item)
{
    const UserInterfacePtr user = getCurrentUser();
    if (!user) {
        sendErrorCodeViaRequestItem(item);
        return;
    }
    // A null new password means that only the nick changes. The stored password is then withheld
    // and both password fields go out empty: null and nick "abc" give "", "", "abc". An empty but
    // not null password counts as a change, so the stored password is sent along with it.
    const bool changesPassword = !newPassword.isNull();
    UserCenterUpdateManager::shareInstance().updateUserPassword(
        user->getModelPassport(), changesPassword ? accountsTextOrEmpty(user->getModelPassword()) : QStringLiteral(""),
        accountsTextOrEmpty(newPassword), accountsTextOrEmpty(nick), item);
}

void UserCenter::updateUserBirthday(const QString& birthday, int gender, const QString& mobile, const QString& email,
                                    const RequestItemPtr& item)
{
    const UserInterfacePtr user = getCurrentUser();
    if (!user) {
        sendErrorCodeViaRequestItem(item);
        return;
    }
    // Null and empty mean different things: a null text is replaced by the account's stored value,
    // an empty one is sent as empty. With mobile null and email "", the stored mobile and an empty
    // email go out. The outer call covers a stored value that is itself null. Gender, an int, has
    // no such "not given" value and is sent as it is.
    UserCenterUpdateManager::shareInstance().updateUserBirthday(
        user->getModelPassport(), accountsTextOrEmpty(birthday.isNull() ? user->getModelBirthday() : birthday), gender,
        accountsTextOrEmpty(mobile.isNull() ? user->getModelMobile() : mobile),
        accountsTextOrEmpty(email.isNull() ? user->getModelEmail() : email), item);
}

void UserCenter::updateUsersScore(const QString& score, const QString& grade, const RequestItemPtr& item)
{
    const UserInterfacePtr user = getCurrentUser();
    if (!user) {
        sendErrorCodeViaRequestItem(item);
        return;
    }
    // The same rule as for the birthday: score "120" with a null grade sends "120" and the stored
    // grade, so one can be changed without knowing the other.
    UserCenterUpdateManager::shareInstance().updateUserScore(
        user->getModelPassport(), accountsTextOrEmpty(score.isNull() ? user->getModelScore() : score),
        accountsTextOrEmpty(grade.isNull() ? user->getModelGrade() : grade), item);
}

void UserCenter::updateUserCoordinate(const UserCoordinate& coordinate, double altitude, const RequestItemPtr& item)
{
    const UserInterfacePtr user = getCurrentUser();
    if (!user) {
        sendErrorCodeViaRequestItem(item);
        return;
    }
    // Position and altitude have no stored fallback; the caller must supply both.
    UserCenterUpdateManager::shareInstance().updateUserCoordinate(user->getModelPassport(), coordinate, altitude, item);
}
