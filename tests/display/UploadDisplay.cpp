// The uploads page of the personal centre on a real display: the user logs
// in from it, the upload sheet comes, its agreement opens inside the sheet
// and closes again, and the user leaves. The agreement's web page never
// shows as a window of its own (each step counts the client's windows).
#include "driver/DisplayJourney.h"

#include "routes/usercenter.h"

#include <gtest/gtest.h>

namespace {

// The upload sheet: its title "上传视频" on its light panel, the agreement's
// box ticked below, the button at its top left light.
bool uploadSheetShown(const QImage& screen)
{
    return qGray(screen.pixel(260, 570)) > 240
        && display::DisplayJourney::darkPixels(screen, QRect(475, 140, 100, 25)) > 100
        && qRed(screen.pixel(303, 510)) > 150 && qGreen(screen.pixel(303, 510)) < 80
        && qGray(screen.pixel(300, 157)) > 200;
}

} // namespace

TEST(UploadDisplay, LoginTheUploadSheetAndItsAgreement)
{
    display::DisplayJourney journey(QStringLiteral("UploadDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient());
    ASSERT_TRUE(journey.passFirstLaunch());

    // The web engine starts while the home page stands still, not when the
    // first web page (the upload sheet's) opens.
    EXPECT_TRUE(journey.waitForScreen([&](const QImage&) {
        return !journey.logLines(QStringLiteral("^debug nimb\\.ui: web engine started ahead ")).isEmpty();
    }, 10)) << "the web engine was not started ahead";
    journey.tap(QPoint(970, 45)); // 空间
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("PersonalCenterViewController")));
    journey.tap(QPoint(120, 288)); // 上传
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /upload/")));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("uploads-logged-out"));

    // 登录 beside "登录后才可上传视频": the login panel, the account field
    // focused. Each field is drawn on a box 7 points larger than itself,
    // and a click anywhere in the box edits the field: the lower part of
    // the password box (under the field) takes the password, the left
    // edge of the account box gives the keys back to the account field
    // with the caret at its start, where the rest of the passport goes.
    journey.tap(QPoint(732, 166));
    ASSERT_TRUE(journey.waitForStill());
    journey.type(QStringLiteral("@example.com"));
    journey.tap(QPoint(520, 247));
    journey.type(QStringLiteral("p&ss#w0rd=+%"));
    journey.tap(QPoint(341, 165));
    journey.type(QStringLiteral("viewer"));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("login"));
    journey.tap(QPoint(420, 308)); // 登录
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /passport/login\\.json\\S* 200$")));
    const QString password = QString::fromStdString(sample::usercenter::md5Hex("p&ss#w0rd=+%"));
    EXPECT_TRUE(journey.waitForRequest(
        QStringLiteral("^GET /passport/login\\.json\\?(\\S*&)?passport=viewer(%40|@)example\\.com(&\\S*)? 200$")));
    EXPECT_TRUE(journey.waitForRequest(QStringLiteral("^GET /passport/login\\.json\\?(\\S*&)?pwd=%1(&\\S*)? 200$").arg(password)));
    // Logged in from the uploads page, the upload sheet comes.
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /upload/videinfo\\.jhtml")));
    // The sheet's first web page still holds the screen a moment as the
    // engine first draws: the sheet is waited for, not stillness.
    // A window over it hides it: the step's count of windows says so.
    EXPECT_TRUE(journey.waitForScreen(uploadSheetShown, 20));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("upload-sheet"));
    ASSERT_FALSE(::testing::Test::HasFailure());

    // The agreement inside the sheet, then back to the sheet.
    journey.tap(QPoint(420, 510));
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /upload/new/client/agreementPad\\.html")));
    ASSERT_TRUE(journey.waitForScreen([](const QImage& screen) {
        // The page's heading in black on white where the sheet's pictures were.
        return screen.pixel(300, 380) == qRgb(255, 255, 255)
            && display::DisplayJourney::darkPixels(screen, QRect(245, 210, 150, 30)) > 200;
    }));
    journey.step(QStringLiteral("agreement"), {QStringLiteral("favicon")});
    journey.tap(QPoint(300, 157)); // 返回
    ASSERT_TRUE(journey.waitForScreen(uploadSheetShown));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("sheet-again"));

    // Away: the sheet cancelled, back to the home page.
    journey.tap(QPoint(300, 157)); // 取消上传
    ASSERT_TRUE(journey.waitForScreen([](const QImage& screen) { return !uploadSheetShown(screen); }));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("sheet-cancelled"));
    journey.tap(QPoint(50, 45));
    ASSERT_TRUE(journey.waitForScreen(display::DisplayJourney::homeHeaderShown));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("home-again"));
}
