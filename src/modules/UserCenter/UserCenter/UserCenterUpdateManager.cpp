/*
 * Sends changes of the account's profile to the service and, once one is accepted, copies the same
 * values into the current account. The GET updates check their arguments and go through
 * sendUpdate, which binds the changes and a refusal handler into the item's parser and enters the
 * item into the channel. The avatar travels as a form request kept in m_updateAvatarRequest, and
 * both its completion and its failure end in avatarFinished. Both paths read the answer with
 * parseUpdateResult, where a numeric status of 0 means acceptance. m_lock guards the kept upload,
 * and whoever takes it out of the field settles its outcome.
 */
#include "modules/UserCenter/UserCenter/UserCenterUpdateManager.h"

#include "modules/DataCenter/DataCenter/SupportManager/DataParser.h"
#include "modules/NimbHTTPRequest/NimbFormDataRequest.h"
#include "modules/UserCenter/UserCenter/DataCenter+UserCenterExtend.h"
#include "modules/UserCenter/UserCenter/DataParser+UserCenter.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/UserCenter/UserCenter/UserCenterRequestManager.h"
#include "modules/Utility/Classes/JSONObject/JSONText.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"

#include <QUrl>

#include <cmath>

namespace {

UserCenterRequestManager& updateChannel()
{
    return UserCenterRequestManager::shareInstace();
}

// Shared by the local check in isNickNameValid and by the service's codes 8 and 9, so a reserved
// name reads to the user just like a taken one.
const QString kUpdateNickTaken = QStringLiteral("昵称已被注册，请换一个试试");

// The picture as the service takes it: 90 x 90 points at the screen's
// scale, stretched to fill (the account view hands a square crop), JPEG
// of the highest quality.
QByteArray updateAvatarJpeg(const platform::ui::Image& image)
{
    // Without a main screen the scale counts as 1. The side is 90 pixels at scale 1, 180 at scale
    // 2 and 225 at 2.5; rounding keeps a product that lands just under a whole number from losing
    // a pixel.
    const platform::ui::Screen* screen = platform::ui::Screen::mainScreen();
    const int side = int(std::lround(90 * (screen ? screen->scale() : 1.0)));
    const QImage drawn = image.pixels().scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return platform::ui::Image(drawn).jpegData(1.0);
}

} // namespace

UserCenterUpdateManager::~UserCenterUpdateManager()
{
    // The upload's blocks hold a plain pointer to this object, so the request is cancelled before
    // the members go away.
    cancelProfileUpdateRequest();
}

std::shared_ptr<NimbFormDataRequest> UserCenterUpdateManager::updateAvatarRequest() const
{
    // The caller gets its own reference, which keeps the request alive even if the upload ends or
    // is cancelled right after.
    std::lock_guard lock(m_lock);
    return m_updateAvatarRequest;
}

void UserCenterUpdateManager::cancelProfileUpdateRequest()
{
    // The request is moved out under the lock and cancelled after the lock is released, so m_lock
    // is not held while the request's own code runs. A second call finds null and does nothing.
    std::shared_ptr<NimbFormDataRequest> request;
    {
        std::lock_guard lock(m_lock);
        request = std::exchange(m_updateAvatarRequest, nullptr);
    }
    if (request)
        request->clearDelegatesAndCancel();
}

// ------------------------------------------------------------ avatar

void UserCenterUpdateManager::updateUserProfileImage(const QString& passport, const platform::ui::Image& image,
                                                     const QString& token, const RequestItemPtr& item)
{
    // Without an item there is nobody to report to, so even the argument error is dropped.
    if (!item)
        return;
    // Empty texts are refused here as well as null ones, unlike in the GET updates.
    if (passport.isEmpty() || image.isNull() || token.isEmpty()) {
        updateChannel().sendErrorCode(64, {}, item);
        return;
    }
    // Placed after the argument check, so a call with missing arguments leaves a running upload
    // alone.
    cancelProfileUpdateRequest();
    // Sent directly with the timestamp held now; the channel does not hold it back.
    const QString url = UserCenterExtend::constructUrlWithBase(
        UserCenterExtend::userCenterHost() + QStringLiteral("/avatar/upload.json"),
        {{QStringLiteral("passport"), passport},
         {QStringLiteral("token"), token},
         {QStringLiteral("gid"), UserCenterExtend::gid()}},
        true);
    // Strict parsing takes the address exactly as built; the default tolerant mode would quietly
    // repair stray percent signs or spaces.
    auto request = NimbFormDataRequest::requestWithURL(QUrl(url, QUrl::StrictMode));
    request->setPostFormat(NimbMultipartFormDataPostFormat);
    // The part has no file name of its own: the service reads "(null)" there.
    request->addData(updateAvatarJpeg(image), QStringLiteral("(null)"), QStringLiteral("image/jpeg"),
                     QStringLiteral("avatar"));
    // The blocks are stored in the request, so capturing the shared pointer would make the request
    // own itself and never be freed. The plain pointer also serves avatarFinished as the identity
    // to compare.
    NimbFormDataRequest* raw = request.get();
    request->setCompletionBlock([this, raw, item] { avatarFinished(raw, item, false); });
    request->setFailedBlock([this, raw, item] { avatarFinished(raw, item, true); });
    {
        // The request must be in the field before it starts: avatarFinished drops the answer of a
        // request it does not find there.
        std::lock_guard lock(m_lock);
        m_updateAvatarRequest = request;
    }
    request->startAsynchronous();
}

void UserCenterUpdateManager::avatarFinished(NimbFormDataRequest* request, const RequestItemPtr& item, bool failed)
{
    // Takes over the manager's reference for the rest of the function. Emptying the field could
    // otherwise release the last one and destroy the request while its answer is still being read.
    std::shared_ptr<NimbFormDataRequest> kept;
    {
        std::lock_guard lock(m_lock);
        // Only the upload still in the field may report. If upload A was replaced by B, a late end
        // of A finds B here and returns, leaving B in place.
        if (m_updateAvatarRequest.get() != request)
            return; // cancelled meanwhile
        kept = std::exchange(m_updateAvatarRequest, nullptr);
    }
    const QString text = request->responseString();
    if (failed) {
        // A failed transfer or an error status changes nothing in the account.
        QVariant result = parseUpdateResult(text, {}, &DealwithUpdateProfileImageErrorCode, false);
        // The channel takes a dictionary, so a result of another type is wrapped under "error". A
        // body with status 0 comes back as its attachment and is still reported as a failure,
        // because the transfer failed.
        const QVariantMap info = Shortcuts::isDictionary(result) ? result.toMap()
                                                                 : QVariantMap{{QStringLiteral("error"), result}};
        updateChannel().sendErrorCode(request->responseStatusCode(), info, item);
        return;
    }
    // No changes are passed because the new picture's address is known only from the answer;
    // parseUpdateResult takes it from "avatarurl".
    const QVariant result = parseUpdateResult(text, {}, &DealwithUpdateProfileImageErrorCode);
    // A refusal inside a completed transfer is sent with code 0, the reason being in the
    // dictionary, while a failed transfer above carries the HTTP status.
    if (DataParser::isInvalidData(result))
        updateChannel().sendErrorCode(0, result.toMap(), item);
    else
        updateChannel().returnSuccessResult(result, item);
}

// ------------------------------------------------------------ GET updates

void UserCenterUpdateManager::sendUpdate(const RequestItemPtr& item, const char* path, const QVariantMap& params,
                                         const QVariantMap& changes, const RefusalHandler& refusal)
{
    // The parser runs after this call has returned, so it holds its own copies of the changes and
    // the handler. This also ties each set of changes to its own request when several are under
    // way.
    UserCenterExtend::setUserCenterEndpoint(*item, path, params, [changes, refusal](DataParser&, const QString& text) {
        return parseUpdateResult(text, changes, refusal);
    });
    updateChannel().addRequestToManager(item);
}

void UserCenterUpdateManager::updateUserPassword(const QString& passport, const QString& password,
                                                 const QString& newPassword, const QString& nick,
                                                 const RequestItemPtr& item)
{
    if (!item)
        return;
    // Null means a missing argument, empty means "leave as it is". An empty new password with the
    // nickname "abc" passes and changes just the nickname.
    if (passport.isNull() || password.isNull() || newPassword.isNull() || nick.isNull()) {
        updateChannel().sendErrorCode(64, {}, item);
        return;
    }
    QString message;
    if (!nick.isEmpty() && !isNickNameValid(nick, &message)) {
        updateChannel().sendErrorCode(1, {{QStringLiteral("errorString"), message}}, item);
        return;
    }
    // Only non-empty values are recorded. An accepted change of the nickname alone could otherwise
    // blank the password kept in the account.
    QVariantMap changes;
    if (!newPassword.isEmpty())
        changes.insert(QStringLiteral("password"), newPassword);
    if (!nick.isEmpty())
        changes.insert(QStringLiteral("nickname"), nick);
    sendUpdate(item, "/updateuser.json",
               {{QStringLiteral("pwd"), password},
                {QStringLiteral("passport"), passport},
                {QStringLiteral("newpwd"), newPassword},
                {QStringLiteral("nick"), nick}},
               changes, &DealwithUpdateNickErrorCode);
}

void UserCenterUpdateManager::updateUserBirthday(const QString& passport, const QString& birthday, int gender,
                                                 const QString& mobile, const QString& email,
                                                 const RequestItemPtr& item)
{
    if (!item)
        return;
    if (passport.isNull() || birthday.isNull() || mobile.isNull() || email.isNull()) {
        updateChannel().sendErrorCode(64, {}, item);
        return;
    }
    // The two maps are separate because the names differ: the query says "birth" where the account
    // field is "birthday". Empty texts go into both maps, unlike in updateUserPassword.
    sendUpdate(item, "/updateuserinfo.json",
               {{QStringLiteral("passport"), passport},
                {QStringLiteral("birth"), birthday},
                {QStringLiteral("gender"), gender},
                {QStringLiteral("mobile"), mobile},
                {QStringLiteral("email"), email},
                {QStringLiteral("gid"), UserCenterExtend::gid()}},
               {{QStringLiteral("birthday"), birthday},
                {QStringLiteral("mobile"), mobile},
                {QStringLiteral("email"), email},
                {QStringLiteral("gender"), gender}},
               &DealwithDefaultUpdateErrorCode);
}

void UserCenterUpdateManager::updateUserScore(const QString& passport, const QString& score, const QString& grade,
                                              const RequestItemPtr& item)
{
    if (!item)
        return;
    if (passport.isNull() || score.isNull() || grade.isNull()) {
        updateChannel().sendErrorCode(64, {}, item);
        return;
    }
    sendUpdate(item, "/biz.json",
               {{QStringLiteral("passport"), passport},
                {QStringLiteral("gid"), UserCenterExtend::gid()},
                {QStringLiteral("score"), score},
                {QStringLiteral("grade"), grade}},
               {{QStringLiteral("score"), score}, {QStringLiteral("grade"), grade}}, &DealwithDefaultUpdateErrorCode);
}

void UserCenterUpdateManager::updateUserCoordinate(const QString& passport, UserCoordinate coordinate,
                                                   double altitude, const RequestItemPtr& item)
{
    if (!item)
        return;
    // The coordinates are plain numbers and cannot be missing; an unset UserCoordinate goes out as
    // 0.000000 for both axes.
    if (passport.isNull()) {
        updateChannel().sendErrorCode(64, {}, item);
        return;
    }
    // The changes are empty because UserDataModel has no position field. A longitude of 116.4 is
    // sent as x=116.400000.
    sendUpdate(item, "/position.json",
               {{QStringLiteral("passport"), passport},
                {QStringLiteral("gid"), UserCenterExtend::gid()},
                {QStringLiteral("x"), QString::asprintf("%lf", coordinate.longitude)},
                {QStringLiteral("y"), QString::asprintf("%lf", coordinate.latitude)},
                {QStringLiteral("z"), QString::asprintf("%lf", altitude)}},
               {}, &DealwithDefaultUpdateErrorCode);
}

// ------------------------------------------------------------ nicknames

bool UserCenterUpdateManager::isNickNameValid(const QString& nick, QString* errorString)
{
    static const QStringList bannedPrefixes{QStringLiteral("微博"), QStringLiteral("weibo"), QStringLiteral("官方"),
                                            QStringLiteral("开头")};
    static const QStringList bannedWords{QStringLiteral("Quma"), QStringLiteral("Quma微博"), QStringLiteral("quma"),
                                         QStringLiteral("quuma")};
    QString message;
    // Counts UTF-16 units, not bytes: two Chinese characters are long enough although they take
    // six bytes in UTF-8.
    if (nick.size() < 2 || nick.size() > 12) {
        message = QStringLiteral("昵称长度应该为2~12个字符");
    } else {
        for (const QChar unit : nick) {
            // A character outside the basic plane, such as an emoji, arrives as two surrogate
            // units. Half of a pair has no UTF-8 form of its own, so it is turned away before the
            // conversion.
            if (unit.isSurrogate()) {
                message = QStringLiteral("昵称只能使用中文、字母、数字");
                break;
            }
            const QByteArray utf8 = QString(unit).toUtf8();
            // Three bytes cover the units from U+0800 up, so kana and full-width punctuation pass
            // along with Chinese. A letter like "é" takes two bytes, fails the ASCII test below
            // and is refused, as is "_".
            if (utf8.size() == 3)
                continue;
            const bool plain = std::all_of(utf8.cbegin(), utf8.cend(), [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            });
            if (!plain) {
                message = QStringLiteral("昵称只能使用中文、字母、数字");
                break;
            }
        }
    }
    // Reserved names are looked at only when length and characters are in order, so the first
    // broken rule gives the text.
    if (message.isNull()) {
        // Both comparisons respect case, and a prefix counts only at the start: "weibo1" is
        // refused, while "Weibo1" and "a官方" pass.
        for (const QString& prefix : bannedPrefixes)
            if (nick.startsWith(prefix))
                message = kUpdateNickTaken;
        for (const QString& word : bannedWords)
            if (nick.contains(word))
                message = kUpdateNickTaken;
    }
    // Written on success too, as a null text, so a message left from an earlier check does not
    // survive.
    if (errorString)
        *errorString = message;
    return message.isNull();
}

QString UserCenterUpdateManager::getUpdateNickErrorStringVia(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("昵称修改成功");
    case 1:
    case 6:
    case 10:
        return QStringLiteral("昵称修改失败，请稍后再试");
    case 2:
        return QStringLiteral("验证码不正确，请重新输入");
    case 3:
        return QStringLiteral("用户名已被注册，请换一个试试");
    case 8:
    case 9:
        return kUpdateNickTaken;
    case 11:
        return QStringLiteral("抱歉，加V用户暂时不能修改昵称");
    // The null text is a signal: DealwithUpdateNickErrorCode tests for it and then falls back on
    // the service's "msg".
    default:
        return QString();
    }
}

// ------------------------------------------------------------ answers

QVariant UserCenterUpdateManager::parseUpdateResult(const QString& text, const QVariantMap& changes,
                                                    const RefusalHandler& refusal, bool apply)
{
    // An answer without an attachment is neither accepted nor refused: the handler is not called,
    // nothing is written, and the failure is built from whatever was decoded.
    const auto found = UserCenterParser::attachmentOf(text);
    if (!found.attachment)
        return UserCenterParser::getFailedPresentationFrom(found.decoded);
    const QVariantMap& attachment = *found.attachment;
    const QVariant status = attachment.value(QStringLiteral("status"));
    // A missing or non-numeric status counts as a refusal. The fallback of -1 keeps an unreadable
    // number from passing as 0.
    if (!Shortcuts::isNumber(status) || Shortcuts::integerValue(status, -1) != 0)
        return refusal(attachment);
    // Tested after the refusal, so `apply` holds back only the writing of fields; the handler runs
    // either way.
    if (!apply)
        return attachment;
    // With nobody logged in nothing is written, yet the attachment is still returned as a success.
    if (const UserInterfacePtr current = UserCenter::shareInstance().getCurrentUser()) {
        // For an avatar the changes start empty, and an "avatarurl" of A turns them into
        // {profileImage: A}.
        QVariantMap accepted = changes;
        if (attachment.contains(QStringLiteral("avatarurl")))
            accepted.insert(QStringLiteral("profileImage"), attachment.value(QStringLiteral("avatarurl")));
        // updateWithDic also saves the account, so an update with nothing to write, such as the
        // position, skips it.
        if (!accepted.isEmpty())
            current->updateWithDic(accepted);
    }
    return attachment;
}

QVariantMap UserCenterUpdateManager::DealwithUpdateNickErrorCode(const QVariantMap& attachment)
{
    // The local text goes before the service's. Code 8 always gives the "taken" text, while code 7
    // has none here and shows "msg".
    const int code = UserCenterParser::statusCodeOf(attachment);
    QString text = getUpdateNickErrorStringVia(code);
    if (text.isNull())
        text = Shortcuts::stringForKey(attachment, QStringLiteral("msg"));
    return UserCenterParser::getFailedPresentationFromErrorCode(code, text, attachment);
}

QVariantMap UserCenterUpdateManager::DealwithUpdateProfileImageErrorCode(const QVariantMap& attachment)
{
    // The logout happens while the answer is being parsed, before the requester hears of the
    // failure. The requester then sees code 4 in place of the service's 1, without the attachment.
    if (UserCenterParser::statusCodeOf(attachment) == 1) {
        UserCenter::shareInstance().logoutCurrentUser();
        return UserCenterParser::getFailedPresentationFrom(
            QVariantMap{{QString::fromLatin1(kUserCenterReqestError), 4}});
    }
    return UserCenterParser::getFailedPresentationFrom(attachment);
}

QVariantMap UserCenterUpdateManager::DealwithDefaultUpdateErrorCode(const QVariantMap& attachment)
{
    return UserCenterParser::getFailedPresentationFrom(attachment);
}
