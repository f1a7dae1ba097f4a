/*
 * Two flows share the channel: the captcha picture and the sign-up it unlocks. getAuthCode keeps a
 * copy of the item with a one-off address; the loader's report brings that address back, and
 * takeAuthCodeItem releases the item only on a match. registerWithPassport checks the form,
 * remembers the password and queues the request, whose answer registerParseMethod turns into the
 * current account. m_lock guards the kept item, its address and the password, and is released
 * before the loader, the channel or the user centre is called.
 */
#include "modules/UserCenter/UserCenter/UserCenterRegisterManager.h"

#include "modules/ImageDownloader/QVImageLoader.h"
#include "modules/UserCenter/UserCenter/DataCenter+UserCenterExtend.h"
#include "modules/UserCenter/UserCenter/DataParser+UserCenter.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/UserCenter/UserCenter/UserCenterLoginManager.h"
#include "modules/UserCenter/UserCenter/UserCenterRequestManager.h"
#include "modules/Utility/Classes/JSONObject/JSONText.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

#include <QFile>

#include <algorithm>
#include <chrono>

namespace {

UserCenterRequestManager& registerChannel()
{
    return UserCenterRequestManager::shareInstace();
}

// Names the service keeps for itself; a passport whose name part is one of
// them is refused.
const QStringList& registerReservedNames()
{
    // Kept in lower case, because the caller lowers the name part before looking it up.
    static const QStringList names{"abuse", "contact", "help", "info", "jobs", "owner", "sales", "staff", "support",
                                   "www"};
    return names;
}

// Works on single UTF-8 bytes: a character outside ASCII is made of bytes that match none of these
// ranges, so it is refused.
bool registerAllowedByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '@' || c == '_';
}

} // namespace

// Fetches the captcha pictures for the manager; each picture is shown once,
// so none stays in its folder.
struct UserCenterRegisterManager::CaptchaLoader : QVImageLoaderDelegate {
    explicit CaptchaLoader(UserCenterRegisterManager& owner)
        : owner(owner), loader(QStringLiteral("UserCenterAuthCode"), this, true, false)
    {
    }
    void imageLoaderDidLoadImage(QVImageLoader&, const QImage& image, const QString& url) override
    {
        // The file goes even when the manager no longer wants the picture; the image itself is
        // already in memory.
        forget(url);
        owner.authCodeLoaded(image, url);
    }
    void imageLoaderDidLoadImageFailed(QVImageLoader&, const QString& url) override
    {
        forget(url);
        owner.authCodeFailed(url);
    }
    bool answers(QVImageLoaderOperation op) const override
    {
        return op == QVImageLoaderOperation::DidLoadImage || op == QVImageLoaderOperation::DidLoadImageFailed;
    }
    // A failed fetch may have left no file; QFile::remove then returns false, which is ignored.
    void forget(const QString& url)
    {
        if (QVDownloadCache* cache = loader.downloadCache())
            QFile::remove(cache->filePathWithURL(url));
    }

    UserCenterRegisterManager& owner;
    QVImageLoader loader;
};

UserCenterRegisterManager::UserCenterRegisterManager()
{
    m_logoutObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kQVUserLogoutNotification), nullptr,
        [this](const platform::Notification&) { cancelAuthCodeRequest(); });
}

// Defaulted here and not in the header, because unique_ptr needs the complete CaptchaLoader to
// delete it.
UserCenterRegisterManager::~UserCenterRegisterManager() = default;

QString UserCenterRegisterManager::lastAuthCodeUrl() const
{
    std::lock_guard lock(m_lock);
    // Survives a cancel, which drops the item but not the address.
    return m_authCodeUrl;
}

void UserCenterRegisterManager::getAuthCode(const RequestItemPtr& item)
{
    if (!item)
        return;
    // Must run before m_lock is taken: it locks the same mutex, which is not recursive.
    cancelAuthCodeRequest();
    // The answer goes to this copy, so the caller's item keeps its own address.
    const RequestItemPtr kept = item->copy();
    // Every address differs, so every captcha is a new picture.
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    // Seconds with six decimals: 1700000000123456 microseconds become "1700000000.123456".
    const QString magic = QString::asprintf("%lf", double(now.count()) / 1e6);
    kept->finalUrl = UserCenterExtend::constructUrlWithBase(
        UserCenterExtend::userCenterHost() + QStringLiteral("/authcode.json"),
        {{QStringLiteral("gid"), UserCenterExtend::gid()}, {QStringLiteral("magic"), magic}}, true);
    {
        // Stored before the load starts, so that even an immediate report finds its item; the lock
        // ends first because that report takes it too.
        std::lock_guard lock(m_lock);
        m_authCodeRequestItem = kept;
        m_authCodeUrl = kept->finalUrl;
    }
    if (!m_captcha)
        m_captcha = std::make_unique<CaptchaLoader>(*this);
    m_captcha->loader.loadImageWithURL(kept->finalUrl, m_captcha.get());
}

void UserCenterRegisterManager::cancelAuthCodeRequest()
{
    // Null until the first captcha is asked for.
    if (m_captcha)
        m_captcha->loader.cancelAllRequest();
    std::lock_guard lock(m_lock);
    // With the item gone, a report that still arrives finds no match and is dropped.
    m_authCodeRequestItem.reset();
    m_userPassword.clear();
}

RequestItemPtr UserCenterRegisterManager::takeAuthCodeItem(const QString& url)
{
    std::lock_guard lock(m_lock);
    // A late report for an earlier captcha carries another address and must not answer the current
    // item.
    if (!m_authCodeRequestItem || m_authCodeRequestItem->finalUrl != url)
        return nullptr;
    // Moved out under the lock, so a repeated report finds null and the item is answered at most
    // once.
    return std::exchange(m_authCodeRequestItem, nullptr);
}

void UserCenterRegisterManager::authCodeLoaded(const QImage& image, const QString& url)
{
    if (const RequestItemPtr item = takeAuthCodeItem(url))
        registerChannel().returnSuccessResult(QVariant::fromValue(image), item);
}

void UserCenterRegisterManager::authCodeFailed(const QString& url)
{
    // The loader names no error: the failure carries none.
    if (const RequestItemPtr item = takeAuthCodeItem(url))
        registerChannel().sendErrorCode(16, {}, item);
}

bool UserCenterRegisterManager::IsRegisterPassportValid(const QString& passport, QString* errorString)
{
    QString message;
    const QString name = passport.section(QLatin1Char('@'), 0, 0).toLower();
    const QByteArray bytes = passport.toUtf8();
    if (!UserCenterTools::stringIsValidEmail(passport)) {
        message = QStringLiteral("需要填写邮箱后缀");
    } else if (passport.size() <= 12 || passport.size() > 25) {
        message = QStringLiteral("用户名长度应该为4~16个字符");
    } else if (passport.at(0).isLetter() && !passport.at(0).isLower()) {
        // The length rule has already ruled out an empty text, so at(0) is valid. A leading digit
        // passes this rule.
        message = QStringLiteral("必须以小写字母开头");
    } else if (!std::all_of(bytes.cbegin(), bytes.cend(), registerAllowedByte)) {
        message = QStringLiteral("需由数字、字母、点、减号或下划线组成");
    } else if (passport.contains(QLatin1String("admin")) || passport.contains(QLatin1String("master"))) {
        message = QStringLiteral("不能包含admin和master");
    } else if (registerReservedNames().contains(name)) {
        message = QStringLiteral("不能是以下内容：abuse、contact、help、info、jobs、owner、sales、staff、sales、support、www");
    }
    // Written on success too: a valid passport resets the caller's text to null.
    if (errorString)
        *errorString = message;
    return message.isNull();
}

QString UserCenterRegisterManager::getrRegisterErrorStringVia(int code)
{
    switch (code) {
    case 2:
    case 13:
    case 100:
    case 101:
        return QStringLiteral("验证码不正确，请重新输入");
    case 3:
    case 4:
    case 5:
    case 11:
        return QStringLiteral("用户名已被注册，请换一个试试");
    case 7:
        return QStringLiteral("手机号已被注册，请直接登录");
    case 8:
    case 9:
        return QStringLiteral("昵称已被注册，请换一个试试");
    case 12:
        return QStringLiteral("验证码输错次数太多啦，请稍后再试");
    // Also covers codes the service may add later.
    default:
        return QStringLiteral("注册失败，请稍后再试");
    }
}

void UserCenterRegisterManager::registerWithPassport(const QString& passport, const QString& password,
                                                     const QString& authCode, const RequestItemPtr& item)
{
    if (!item)
        return;
    // Both checks come before the password is stored, so a refused form leaves the remembered one
    // untouched.
    if (passport.isEmpty() || password.isEmpty() || authCode.isEmpty()) {
        registerChannel().sendErrorCode(64, {}, item);
        return;
    }
    QString message;
    if (!IsRegisterPassportValid(passport, &message)) {
        registerChannel().sendErrorCode(1, {{QStringLiteral("errorString"), message}}, item);
        return;
    }
    {
        std::lock_guard lock(m_lock);
        // Set before the request is queued, since the answer is parsed on another thread.
        m_userPassword = password;
    }
    // Unlike the captcha, the caller's own item is filled in, replacing its address, parameters
    // and parser.
    item->finalUrl = UserCenterExtend::userCenterHost() + QStringLiteral("/signup.json");
    item->additionalParams = {{QStringLiteral("passport"), passport},
                              {QStringLiteral("pwd"), password},
                              {QStringLiteral("gid"), UserCenterExtend::gid()},
                              {QStringLiteral("authcode"), authCode}};
    item->validateMethod = &UserCenterExtend::defaultValidateMethod;
    item->parseMethod = [](DataParser&, const QString& text) {
        return UserCenterRegisterManager::shareInstance().registerParseMethod(text);
    };
    // Sent at once with a valid timestamp and no refresh under way; otherwise the channel holds
    // it.
    registerChannel().addRequestToManager(item);
}

QVariant UserCenterRegisterManager::registerParseMethod(const QString& text)
{
    // Unreadable text becomes an invalid value and an empty map, which ends in the failure branch
    // below.
    const QVariant decoded = JSON::parse(text).value_or(QVariant());
    const QVariantMap answer = decoded.toMap();
    const QVariant attachmentValue = answer.value(QStringLiteral("attachment"));
    if (!Shortcuts::isDictionary(decoded) || Shortcuts::integerOrNotFoundForKey(answer, QStringLiteral("status")) != 200
        || !Shortcuts::isDictionary(attachmentValue))
        return UserCenterParser::getFailedPresentationFrom(decoded);
    QVariantMap attachment = attachmentValue.toMap();
    // An outer status of 200 can still wrap a refusal: code 4 in the attachment yields the "name
    // already registered" message.
    if (const int code = UserCenterParser::statusCodeOf(attachment); code != 0) {
        return UserCenterParser::getFailedPresentationFromErrorCode(code, getrRegisterErrorStringVia(code), attachment);
    }
    {
        std::lock_guard lock(m_lock);
        // Empty after a cancel or logout; the key is then left out rather than stored blank.
        if (!m_userPassword.isEmpty())
            attachment.insert(QStringLiteral("password"), m_userPassword);
        // The typed password lives on only in the account.
        m_userPassword.clear();
    }
    auto account = std::make_shared<UserInterface>(attachment);
    // Called with the lock released, so code reacting to the new user can call back into this
    // manager without deadlock.
    UserCenter::shareInstance().setCurrentUser(account);
    return QVariant::fromValue(account);
}
