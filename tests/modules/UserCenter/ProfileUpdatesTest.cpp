// Profile updates against the sample service: the nickname rules, changes
// that reach the stored account only with their own request's acceptance,
// the fields each update sends, and the avatar's form.
#include "AccountTestSupport.h"

#include "modules/UserCenter/UserCenter/UserCenterUpdateManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"

#include <QPainter>

#include <cmath>

namespace {

using UserCenterProfileTest = UserCenterAccountFixture;

TEST_F(UserCenterProfileTest, NicknameRules)
{
    const QString lengthText = QStringLiteral("昵称长度应该为2~12个字符");
    const QString charText = QStringLiteral("昵称只能使用中文、字母、数字");
    const QString takenText = QStringLiteral("昵称已被注册，请换一个试试");
    // The rows probe the edges: 1 and 13 characters are refused, 2 and 12 pass. Case counts, as
    // weibofan is taken and Weibofan is not, and so does the place, as myweibo passes while
    // myquma1 is refused. The accented letter and the emoji fail the character rule, but the
    // full-width comma passes.
    const struct {
        QString nick;
        QString message; // null: valid
    } cases[] = {
        {"ab", {}},
        {"观众", {}},
        {"a", lengthText},
        {"abcdefghijkl", {}},
        {"abcdefghijklm", lengthText},
        {"ab_cd", charText},
        {"ab cd", charText},
        {QStringLiteral("café"), charText},
        {QStringLiteral("ab😀"), charText},
        {QStringLiteral("，好"), {}},
        {"weibo", takenText},
        {"weibofan", takenText},
        {"Weibofan", {}},
        {"myweibo", {}},
        {QStringLiteral("官方账号"), takenText},
        {QStringLiteral("微博控"), takenText},
        {QStringLiteral("开头好"), takenText},
        {"iloveQuma", takenText},
        {"myquma1", takenText},
        {"quuma", takenText},
        {"QUMA", {}},
    };
    for (const auto& c : cases) {
        QString message;
        // A row without a message has a null QString, and that alone marks the nickname as
        // expected to be valid.
        EXPECT_EQ(UserCenterUpdateManager::isNickNameValid(c.nick, &message), c.message.isNull())
            << c.nick.toStdString();
        // Null and empty strings compare equal in Qt, so for a valid nickname this checks that no
        // text was given, not which of the two it is.
        EXPECT_EQ(message, c.message) << c.nick.toStdString();
    }
}

TEST_F(UserCenterProfileTest, AnAcceptedNicknameChangesTheStoredAccount)
{
    // Without a user: code 2.
    const ResponseItemPtr noUser =
        answerOf([](auto item) { UserCenter::shareInstance().updateUserPassword(QString(), "新名字", item); });
    // Nobody is logged in yet, so the valid nickname is refused for want of a user and not by the
    // nickname rules.
    EXPECT_EQ(noUser->responseDictionary().value("KUserCenterReqestError"), 2);

    logIn();
    const ResponseItemPtr answer =
        answerOf([](auto item) { UserCenter::shareInstance().updateUserPassword(QString(), "新名字", item); });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->returnCode, 0);
    EXPECT_EQ(currentUser()->getModelNickname(), "新名字");
    // The account is loaded again by its uid, since a change made only to the object in memory
    // would pass the check above and be lost later.
    EXPECT_EQ(UserInterface::loadUserInterfaceViaUid("10086001")->getModelNickname(), "新名字");
    const auto query = queryOf(sample::usercenter::receivedOn("/passport/updateuser.json").back().target);
    EXPECT_EQ(query.value("nick"), "新名字");
    // No password change was asked for, so both password fields go empty; the stored password is
    // not sent along with a nickname.
    EXPECT_EQ(query.value("pwd"), "");
    EXPECT_EQ(query.value("newpwd"), "");
    EXPECT_EQ(query.value("passport"), kViewer);

    // A new password: the old one and the new one go whole, and the account keeps the new one.
    const QString newPassword = QStringLiteral("n&w#pa ss");
    // The password holds an ampersand, a hash and a space on purpose. Put into the query
    // unescaped, it would end at "n" and the hash would cut off the rest of the address.
    ASSERT_EQ(answerOf([&](auto item) { UserCenter::shareInstance().updateUserPassword(newPassword, QString(), item); })
                  ->returnCode,
              0);
    const auto sent = sample::usercenter::receivedOn("/passport/updateuser.json").back();
    EXPECT_EQ(queryOf(sent.target).value("pwd"), kViewerPassword);
    EXPECT_EQ(queryOf(sent.target).value("newpwd"), newPassword);
    // Looks at the raw target: queryOf() gives back the decoded value, so this shows separately
    // that the characters were escaped on the way.
    EXPECT_EQ(sent.target.find("n&w#"), std::string::npos);
    EXPECT_EQ(currentUser()->getModelPassword(), newPassword);
    // A null nickname means no change. The name accepted earlier must survive the password update.
    EXPECT_EQ(currentUser()->getModelNickname(), "新名字");
}

TEST_F(UserCenterProfileTest, ARefusedChangeNeverReachesTheAccount)
{
    logIn();
    // Refused by the local rules: nothing goes.
    const ResponseItemPtr local =
        answerOf([](auto item) { UserCenter::shareInstance().updateUserPassword(QString(), "ab_cd", item); });
    // A refusal made on the device has return code -4; those decided by the service below have
    // -500. Callers can tell the two apart by it.
    EXPECT_EQ(local->returnCode, -4);
    EXPECT_EQ(local->responseDictionary().value("KUserCenterReqestError"), 1);
    EXPECT_EQ(local->responseDictionary().value("errorString"), "昵称只能使用中文、字母、数字");
    // The underscore breaks the character rule, so the call must answer before any request is
    // made.
    EXPECT_TRUE(sample::usercenter::receivedOn("/passport/updateuser.json").empty());

    // Refused by the service, with a text of the table and with its own message.
    const ResponseItemPtr taken =
        answerOf([](auto item) { UserCenter::shareInstance().updateUserPassword(QString(), "已注册的昵称", item); });
    EXPECT_EQ(taken->returnCode, -500);
    // This nickname passes the local rules and is refused by the service. Code 8 comes with the
    // same text that the local check uses for taken names.
    EXPECT_EQ(taken->responseDictionary().value("KUserCenterReqestError"), 8);
    EXPECT_EQ(taken->responseDictionary().value("errorString"), "昵称已被注册，请换一个试试");
    const ResponseItemPtr other =
        answerOf([](auto item) { UserCenter::shareInstance().updateUserPassword(QString(), "不知何故", item); });
    // For this refusal the service's own message is passed on, under code 7.
    EXPECT_EQ(other->responseDictionary().value("KUserCenterReqestError"), 7);
    EXPECT_EQ(other->responseDictionary().value("errorString"), "昵称暂不可用");

    // Accepted answers of other kinds do not bring the refused nickname in.
    const QImage square(QSize(120, 120), QImage::Format_RGB32);
    // The avatar and the position are accepted after two refused nicknames. A nickname left
    // pending or set too early would reach the account with one of these answers.
    const ResponseItemPtr avatar = answerOf([&](auto item) {
        UserCenter::shareInstance().updateUserProfileImage(platform::ui::Image(square), item);
    });
    ASSERT_EQ(avatar->returnCode, 0);
    const ResponseItemPtr position = answerOf(
        [](auto item) { UserCenter::shareInstance().updateUserCoordinate({39.9, 116.4}, 43.5, item); });
    ASSERT_EQ(position->returnCode, 0);
    // Both the object in memory and the copy loaded by uid must still have the first nickname, as
    // either could have taken the refused one.
    EXPECT_EQ(currentUser()->getModelNickname(), "观众");
    EXPECT_EQ(UserInterface::loadUserInterfaceViaUid("10086001")->getModelNickname(), "观众");
    // The avatar's address did change.
    EXPECT_EQ(currentUser()->getModelProfileImage(),
              QString::fromStdString(service.baseUrl()) + "/passport/avatar/10086001.jpg");
}

TEST_F(UserCenterProfileTest, TheFieldsEachUpdateSends)
{
    logIn();
    // Position: longitude in x, latitude in y, six decimals.
    ASSERT_EQ(answerOf([](auto item) {
                  // The coordinate is given latitude first, but x carries the longitude. Two
                  // clearly different values make a swap visible, and the negative altitude checks
                  // the sign.
                  UserCenter::shareInstance().updateUserCoordinate({39.9042, 116.407396}, -12.25, item);
              })->returnCode,
              0);
    auto query = queryOf(sample::usercenter::receivedOn("/passport/position.json").back().target);
    EXPECT_EQ(query.value("x"), "116.407396");
    // 39.9042 is padded to six decimals, so the text is compared and not the number.
    EXPECT_EQ(query.value("y"), "39.904200");
    EXPECT_EQ(query.value("z"), "-12.250000");
    EXPECT_EQ(query.value("gid").size(), 46);

    // Birthday, gender, mobile and e-mail: missing texts are the account's own.
    ASSERT_EQ(answerOf([](auto item) {
                  UserCenter::shareInstance().updateUserBirthday("1992-02-29", 2, QString(), "me@example.com", item);
              })->returnCode,
              0);
    query = queryOf(sample::usercenter::receivedOn("/passport/updateuserinfo.json").back().target);
    EXPECT_EQ(query.value("birth"), "1992-02-29");
    EXPECT_EQ(query.value("gender"), "2");
    // The null mobile is replaced by the account's own, which is empty for this user, so the field
    // is still present in the meaning of the request.
    EXPECT_EQ(query.value("mobile"), "");
    EXPECT_EQ(query.value("email"), "me@example.com");
    // The account takes the new values only from an accepted update, and all three fields sent
    // with a value are checked.
    EXPECT_EQ(currentUser()->getModelGender(), 2);
    EXPECT_EQ(currentUser()->getModelBirthday(), "1992-02-29");
    EXPECT_EQ(currentUser()->getModelEmail(), "me@example.com");

    // Score and grade; a refusal keeps the account's.
    sample::usercenter::scriptNext("/passport/biz.json", {200, R"({"status":200,"attachment":{"status":5}})"});
    // The scripted answer is accepted at the outer level, status 200, and refused inside the
    // attachment with status 5. The inner status decides.
    const ResponseItemPtr refused =
        answerOf([](auto item) { UserCenter::shareInstance().updateUsersScore("900", "9", item); });
    EXPECT_EQ(refused->returnCode, -500);
    // The whole dictionary is compared: the attachment's entry plus dataInvalid, and no error code
    // of the client's own.
    EXPECT_EQ(refused->responseDictionary(), QVariantMap({{"dataInvalid", true}, {"status", 5}}));
    EXPECT_EQ(currentUser()->getModelScore(), "120");
    ASSERT_EQ(answerOf([](auto item) { UserCenter::shareInstance().updateUsersScore(QString(), "4", item); })
                  ->returnCode,
              0);
    query = queryOf(sample::usercenter::receivedOn("/passport/biz.json").back().target);
    // The score was passed as null, so the account's is sent. It is 120 and not 900, which also
    // shows that the refused score was not kept.
    EXPECT_EQ(query.value("score"), "120");
    EXPECT_EQ(query.value("grade"), "4");
    EXPECT_EQ(currentUser()->getModelGrade(), "4");
}

TEST_F(UserCenterProfileTest, TheAvatarIsOneJpegPartAtTheScreensScale)
{
    logIn();
    // The picture is wider than it is high, while the upload is expected to be square, so the
    // sizes below prove that it was redrawn.
    QImage picture(QSize(300, 200), QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const ResponseItemPtr answer = answerOf(
        [&](auto item) { UserCenter::shareInstance().updateUserProfileImage(platform::ui::Image(picture), item); });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->returnCode, 0);
    EXPECT_TRUE(answer->responseDictionary().contains("avatarurl"));
    const auto uploads = sample::usercenter::avatarUploads();
    ASSERT_EQ(uploads.size(), 1u);
    const auto& upload = uploads.front();
    EXPECT_EQ(upload.fileParts, 1);
    // The picture is the only part of the body; the token and the verify value travel in the
    // query.
    EXPECT_EQ(upload.otherParts, 0);
    EXPECT_EQ(upload.name, "avatar");
    // The service expects this literal text as the file name, so it must not be replaced by an
    // empty or a real name.
    EXPECT_EQ(upload.fileName, "(null)");
    EXPECT_EQ(upload.contentType, "image/jpeg");
    EXPECT_TRUE(upload.isJpeg);
    // The side is 90 points times the screen's scale, rounded to whole pixels: 180 at a scale of
    // 2.
    const int side = int(std::lround(90 * platform::ui::Screen::mainScreen()->scale()));
    EXPECT_EQ(upload.width, side);
    EXPECT_EQ(upload.height, side);
    const auto query = queryOf(sample::usercenter::receivedOn("/passport/avatar/upload.json").back().target);
    EXPECT_EQ(query.value("token"), "tok-viewer-1");
    EXPECT_FALSE(query.value("verify").isEmpty());

    // A null picture: code 64, nothing sent.
    const ResponseItemPtr missing = answerOf(
        [](auto item) { UserCenter::shareInstance().updateUserProfileImage(platform::ui::Image(), item); });
    EXPECT_EQ(missing->responseDictionary().value("KUserCenterReqestError"), 64);
    // The count is still the one upload from above, so the null picture was refused before
    // anything was sent.
    EXPECT_EQ(sample::usercenter::avatarUploads().size(), 1u);
}

TEST_F(UserCenterProfileTest, AnAvatarRefusedWithStatusOneLogsOut)
{
    logIn();
    // Transport and outer status are both fine here; only the attachment's status 1 says that the
    // token was refused.
    sample::usercenter::scriptNext("/passport/avatar/upload.json",
                                   {200, R"({"status":200,"attachment":{"status":1,"msg":"token"}})"});
    QImage picture(QSize(90, 90), QImage::Format_RGB32);
    picture.fill(Qt::red);
    const ResponseItemPtr answer = answerOf(
        [&](auto item) { UserCenter::shareInstance().updateUserProfileImage(platform::ui::Image(picture), item); });
    ASSERT_TRUE(answer);
    // The return code is -4 here, although the service did answer, so -4 does not by itself mean
    // that nothing was sent.
    EXPECT_EQ(answer->returnCode, -4);
    EXPECT_EQ(answer->responseDictionary().value("KUserCenterReqestError"), 4);
    EXPECT_EQ(answer->responseDictionary().value("dataInvalid"), true);
    // Exactly one notification is expected. A second one, or a login event beside it, would fail
    // the comparison.
    EXPECT_EQ(events, QStringList({"__QV_user_logout_notification"}));
    EXPECT_FALSE(UserCenter::shareInstance().currentUserIsValid());
}

TEST_F(UserCenterProfileTest, AFailedAvatarUploadCarriesTheHttpStatus)
{
    logIn();
    // The body alone would pass as accepted and even names a new avatar. The HTTP status 503 has
    // to win over it.
    sample::usercenter::scriptNext("/passport/avatar/upload.json",
                                   {503, R"({"status":200,"attachment":{"status":0,"avatarurl":"http://x/y.jpg"}})"});
    QImage picture(QSize(90, 90), QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString before = currentUser()->getModelProfileImage();
    const ResponseItemPtr answer = answerOf(
        [&](auto item) { UserCenter::shareInstance().updateUserProfileImage(platform::ui::Image(picture), item); });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->returnCode, -4);
    // The error code is the HTTP status itself, not one of the small codes used for the other
    // failures.
    EXPECT_EQ(answer->responseDictionary().value("KUserCenterReqestError"), 503);
    // A failed upload changes nothing in the account.
    EXPECT_EQ(currentUser()->getModelProfileImage(), before);

    // A second upload cancels the first: only the second answers.
    UserCenterRequester first;
    UserCenterRequester second;
    sample::usercenter::scriptNext("/passport/avatar/upload.json", {200, "", 300});
    UserCenter::shareInstance().updateUserProfileImage(platform::ui::Image(picture), first.item);
    // Started without waiting for the first answer, so both uploads overlap; the order of these
    // two calls decides which one is cancelled.
    UserCenter::shareInstance().updateUserProfileImage(platform::ui::Image(picture), second.item);
    ASSERT_TRUE(second.waitForAnswer());
    // The first requester is checked only after every request has ended, since an answer arriving
    // late would otherwise go unnoticed.
    ASSERT_TRUE(allRequestsEnded());
    EXPECT_TRUE(first.answers.isEmpty());
    EXPECT_EQ(second.answers.size(), 1);
}

} // namespace
