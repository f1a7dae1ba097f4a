/*
 * Signs a user in by passport and password, by passport and token, by a prepared device request,
 * or from the answer text of a provider's login. The three request forms go out through the shared
 * request channel, while the provider form has its text already and parses it at once. The
 * password and provider wait in members under the lock until loginParseMethod moves them into the
 * new account, so they must be stored before the answer is parsed. An accepted answer replaces the
 * current user as a side effect of the parse.
 */
#include "modules/UserCenter/UserCenter/UserCenterLoginManager.h"

#include "modules/UserCenter/UserCenter/DataCenter+UserCenterExtend.h"
#include "modules/UserCenter/UserCenter/DataParser+UserCenter.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/UserCenter/UserCenter/UserCenterRequestManager.h"
#include "modules/Utility/Classes/Additions/StringAdditions.h"

#include <QRegularExpression>

namespace {

UserCenterRequestManager& loginChannel()
{
    return UserCenterRequestManager::shareInstace();
}

} // namespace

namespace UserCenterTools {

bool stringIsValidEmail(const QString& text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(".+@.+\\.[A-Za-z]{2}[A-Za-z]*")),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(text).hasMatch();
}

} // namespace UserCenterTools

// A null message stands for a valid passport, and errorString is written in both cases, so a valid
// passport resets the caller's text to null.
bool UserCenterLoginManager::IsLoginPassportValid(const QString& passport, QString* errorString)
{
    QString message;
    if (!UserCenterTools::stringIsValidEmail(passport)) {
        message = QStringLiteral("需要填写邮箱后缀");
    } else {
        for (const char c : passport.toUtf8()) {
            const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || c == '-' || c == '.' || c == '@' || c == '_';
            if (!allowed) {
                message = QStringLiteral("需由数字、字母、点、减号或下划线组成");
                break;
            }
        }
    }
    if (errorString)
        *errorString = message;
    return message.isNull();
}

// The parser captures nothing: it reads the password and provider from the shared instance when
// the answer arrives, not when the request is made.
ParseMethod UserCenterLoginManager::loginParser()
{
    return [](DataParser&, const QString& text) { return UserCenterLoginManager::shareInstance().loginParseMethod(text); };
}

void UserCenterLoginManager::doLoginWithPassport(const QString& passport, const QString& password,
                                                 const RequestItemPtr& item)
{
    if (!item)
        return;
    if (passport.isEmpty() || password.isEmpty()) {
        loginChannel().sendErrorCode(64, {}, item);
        return;
    }
    QString message;
    if (!IsLoginPassportValid(passport, &message)) {
        loginChannel().sendErrorCode(1, {{QStringLiteral("errorString"), message}}, item);
        return;
    }
    {
        std::lock_guard lock(m_lock);
        // Must come before the assignments, since it also clears the password and the item.
        cancelLoginRequestLocked();
        m_userPassword = password;
        m_privateItem = item;
    }
    // The request carries the MD5 digest; the typed text stays in the member for the account.
    UserCenterExtend::setUserCenterEndpoint(*item, "/login.json",
                            {{QStringLiteral("passport"), passport},
                             {QStringLiteral("pwd"), StringAdditions::md5Hash(password)},
                             {QStringLiteral("gid"), UserCenterExtend::gid()}},
                            loginParser());
    loginChannel().addRequestToManager(item);
}

void UserCenterLoginManager::doLoginWithPassportToken(const QString& passport, const QString& token,
                                                      const RequestItemPtr& item)
{
    if (!item)
        return;
    if (passport.isEmpty() || token.isEmpty()) {
        loginChannel().sendErrorCode(64, {}, item);
        return;
    }
    {
        std::lock_guard lock(m_lock);
        m_privateItem = item;
        // Emptied so that the parse does not attach an earlier login's password or provider to
        // this account.
        m_userPassword.clear();
        m_providerItem.reset();
    }
    UserCenterExtend::setUserCenterEndpoint(*item, "/loginwithtoken.json",
                            {{QStringLiteral("passport"), passport},
                             {QStringLiteral("gid"), UserCenterExtend::gid()},
                             {QStringLiteral("token"), token}},
                            loginParser());
    loginChannel().addRequestToManager(item);
}

// The item goes out as the caller prepared it; no endpoint or parser is set here.
void UserCenterLoginManager::doDeviceLoginWithRequestItem(const RequestItemPtr& item)
{
    if (!item)
        return;
    {
        std::lock_guard lock(m_lock);
        cancelLoginRequestLocked();
        m_privateItem = item;
    }
    loginChannel().addRequestToManager(item);
}

QString UserCenterLoginManager::constructLoginUrlWithProvider(const ProviderItemPtr& provider) const
{
    return UserCenterExtend::constructUrlWithBase(
        UserCenterExtend::userCenterHost() + QStringLiteral("/third/login.json"),
        {{QStringLiteral("provider"), provider ? provider->provider : QString()}}, true);
}

void UserCenterLoginManager::parseLoginResultWithString(const QString& text, const ProviderItemPtr& provider,
                                                        const RequestItemPtr& item)
{
    if (!item)
        return;
    // Only a null text is refused here; an empty one goes on to the parser's own check.
    if (text.isNull() || !provider) {
        loginChannel().sendErrorCode(64, {}, item);
        return;
    }
    {
        std::lock_guard lock(m_lock);
        cancelLoginRequestLocked();
        // Set after the cancel, which resets it. The item itself is not kept, so lastLoginItem()
        // is null afterwards.
        m_providerItem = provider;
    }
    // Runs outside the block above because the parse takes the lock itself.
    loginChannel().returnSuccessResult(loginParseMethod(text), item);
}

void UserCenterLoginManager::cancelLoginRequest()
{
    std::lock_guard lock(m_lock);
    cancelLoginRequestLocked();
}

// A finished item is still returned, until another login or a cancel replaces or drops it.
RequestItemPtr UserCenterLoginManager::lastLoginItem() const
{
    std::lock_guard lock(m_lock);
    return m_privateItem;
}

// The caller holds m_lock. A finished request is only forgotten, not cancelled.
void UserCenterLoginManager::cancelLoginRequestLocked()
{
    if (m_privateItem && m_privateItem->requestState != RequestStateFinished)
        loginChannel().cancelRequest(m_privateItem);
    m_privateItem.reset();
    m_userPassword.clear();
    m_providerItem.reset();
}

QVariant UserCenterLoginManager::loginParseMethod(const QString& text)
{
    const auto checked = UserCenterParser::checkAnswerText(text);
    // A refused answer returns before the current user is touched.
    if (!checked.attachment)
        return UserCenterParser::getFailedPresentationFrom(checked.refused);
    auto account = std::make_shared<UserInterface>(*checked.attachment);
    {
        std::lock_guard lock(m_lock);
        // Empty after a token, device or provider login; the account's password is then left
        // unset.
        if (!m_userPassword.isEmpty())
            account->setPassword(m_userPassword);
        if (m_providerItem)
            account->setProviderItem(m_providerItem);
        // The typed password lives on only in the account.
        m_userPassword.clear();
    }
    // Done before returning, so the current user is in place when the item's success is delivered.
    UserCenter::shareInstance().setCurrentUser(account);
    return QVariant::fromValue(account);
}
