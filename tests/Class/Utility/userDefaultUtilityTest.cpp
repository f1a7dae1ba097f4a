/*
 * Checks the facade over the user defaults: what a setter stores, what it ignores, and which
 * answers depend on the clock, the application version or a changed token. Most tests run in a
 * temporary home and compare the facade's answer with a second reader of the same file, which
 * tells a stored value from one held only in memory. The first-launch answer lasts as long as a
 * process, so that test starts this executable again several times on one home and reads the
 * answers from its output. The date tests store nothing and need no fixture.
 */
#include "Class/Utility/userDefaultUtility.h"
#include "modules/Utility/Classes/Additions/DateAdditions.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "support/ChildProcess.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using U = userDefaultUtility;

// A fresh installation: its own home, so its own user defaults.
class UserDefaultsFacade : public ::testing::Test {
protected:
    platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }
    // What another process would read from the file right now.
    QVariant onDisk(const QString& key)
    {
        // A separate object on the same path does not see values that the shared one has not
        // written yet, so a setter that changed only memory would fail the check.
        platform::UserDefaults other(defaults().path());
        return other.objectForKey(key);
    }
    testing_support::TemporaryHome home;
};

// Runs this test executable again as a child process that reports its two
// first-launch answers for the installation in `home`. (Through the spawn
// helper, not QProcess, so that the thread sanitizer's records of this
// process stay sound.)
QString firstLaunchAnswersOfANewProcess(const QString& home)
{
    // The directory is removed when the function returns, so the output has to be read before
    // that.
    QTemporaryDir outputDir;
    const QString output = outputDir.filePath(QStringLiteral("answers"));
    // The child test is disabled, which keeps it out of ordinary runs. It therefore needs both the
    // filter naming it and the flag that lets disabled tests run.
    const bool ran = testing_support::runProgram(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=FirstLaunchChild.DISABLED_ReportsTwoAnswers"),
         QStringLiteral("--gtest_also_run_disabled_tests")},
        30000, {.environment = {QStringLiteral("FIRST_LAUNCH_HOME=") + home}, .standardOutputFile = output});
    // Failures come back as text, since a fatal assertion cannot be used in a function that
    // returns a value. The text then appears in the caller's failed comparison.
    if (!ran)
        return QStringLiteral("child failed");
    QFile file(output);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("no output");
    // The file also holds the test framework's own output, so the answers are searched for by
    // their prefix. The capture is the two words, such as "YES YES".
    const auto match = QRegularExpression(QStringLiteral("first-launch answers: (\\w+ \\w+)"))
                           .match(QString::fromLocal8Bit(file.readAll()));
    return match.hasMatch() ? match.captured(1) : QStringLiteral("no answer");
}

} // namespace

TEST(FirstLaunch, YesTwiceInTheFirstProcessThenNoTwiceInTheNext)
{
    // All three processes get the same home, so what the first one stores is what the later ones
    // find.
    QTemporaryDir home;
    EXPECT_EQ(firstLaunchAnswersOfANewProcess(home.path()), "YES YES");
    EXPECT_EQ(firstLaunchAnswersOfANewProcess(home.path()), "NO NO");
    // A third process shows that the answer stays no.
    EXPECT_EQ(firstLaunchAnswersOfANewProcess(home.path()), "NO NO");
}

// The child side of the test above; run only by it.
TEST(FirstLaunchChild, DISABLED_ReportsTwoAnswers)
{
    const QString home = qEnvironmentVariable("FIRST_LAUNCH_HOME");
    // Started by hand without the variable, the test stops here and does not go on with an empty
    // home.
    ASSERT_FALSE(home.isEmpty());
    // Has to come before the first question to the facade, so that the answers belong to the given
    // installation.
    platform::folders::setHome(home);
    const bool first = U::isFirstLanch();
    // Asked twice because the first question must not change the answer within the same process.
    const bool second = U::isFirstLanch();
    // The wording has to match the pattern that the parent searches for.
    std::printf("first-launch answers: %s %s\n", first ? "YES" : "NO", second ? "YES" : "NO");
    // Output to a file is buffered, so it is flushed here instead of depending on how the process
    // ends.
    std::fflush(stdout);
}

// Setters differ in how they treat missing input: some keep the previous value, others clear it.
// The checks on disk follow the setter directly, with no explicit save in between.
TEST_F(UserDefaultsFacade, SettersWriteThroughAtOnce)
{
    U::setUserId("u-1");
    // An empty user id is ignored and the earlier one stays.
    U::setUserId("");
    EXPECT_EQ(U::getUserId(), "u-1");
    EXPECT_EQ(onDisk("userID"), "u-1");
    U::setAutologin(true);
    EXPECT_EQ(onDisk("autologin"), true);
    U::setUserUserVideoClientTimes(3);
    // A negative count is ignored, so 3 remains.
    U::setUserUserVideoClientTimes(-1);
    EXPECT_EQ(U::getUserUseVideoClientTimes(), 3);
    // An invalid date leaves nothing that could be read back as a date.
    U::setUserUserVideoClientDate(QDateTime());
    EXPECT_FALSE(U::getUserUseVideoClientDate().isValid());
    const QDateTime day = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    U::setUserUserVideoClientDate(day);
    EXPECT_EQ(U::getUserUseVideoClientDate(), day);
    U::setPrevVersion(QString());
    EXPECT_TRUE(U::getPrevVersion().isNull());
    U::setPrevPartner("1000");
    EXPECT_EQ(onDisk("previous partner"), "1000");
    U::setLoadingResourcePath("/a");
    // Here a null string clears the stored path, unlike the empty user id above.
    U::setLoadingResourcePath(QString());
    EXPECT_TRUE(U::getLoadingResourcePath().isNull());
    // The stored flag has the negative sense: true means that the notice is no longer wanted, so
    // the question below is answered with no.
    U::setNotice3GNetwork(true);
    EXPECT_FALSE(U::isShouldNotice3GNetwork());
    EXPECT_EQ(onDisk("NotNotice3GNetwork"), true);

    EXPECT_EQ(U::getUserUpdateNotificationTimes(), 0);
    U::addUserUpdateNotificationTimes();
    U::addUserUpdateNotificationTimes();
    EXPECT_EQ(U::getUserUpdateNotificationTimes(), 2);
    U::reSetUserUpdateNotificationTimes();
    // A missing value also converts to 0, so this holds whether the reset stores a zero or removes
    // the entry.
    EXPECT_EQ(onDisk("NotificationTimes").toInt(), 0);

    U::setUserLoginTimes(1000);
    // The limit is one day, 86400 seconds: one second less needs no request, exactly a day does.
    // The distance counts in both directions, so a clock set back by a day asks for a request as
    // well.
    EXPECT_FALSE(U::isNeedRequestService(1000 + 86399));
    EXPECT_TRUE(U::isNeedRequestService(1000 + 86400));
    EXPECT_TRUE(U::isNeedRequestService(1000 - 86400));
}

TEST_F(UserDefaultsFacade, OptionalUpdateAlertWaitsMoreThanThreeDays)
{
    // Virtual time moves only when it is advanced, which makes the exact limit testable.
    testing_support::VirtualTime time;
    EXPECT_TRUE(U::isNeedNoticeAgain()); // never shown
    // 259200 seconds are three days of 86400. Exactly three days are not enough yet; the one
    // second added below is.
    U::setLastNotificationTime(DateAdditions::timeIntervalSinceReferenceDate() - 259200);
    EXPECT_FALSE(U::isNeedNoticeAgain());
    time.advance(1);
    EXPECT_TRUE(U::isNeedNoticeAgain());
}

TEST_F(UserDefaultsFacade, RatingPromptFlagsFollowTheApplicationVersion)
{
    // Stored past the setter, which shows that the getter applies the rule: 0.5 is read as -1.0,
    // while 2.0 below comes back unchanged.
    defaults().setObject(0.5, "userScoreLastNotificationTime");
    EXPECT_DOUBLE_EQ(U::getUserScoreLastNotificationTime(), -1.0);
    U::setUserScoreLastNotificationTime(2.0);
    EXPECT_DOUBLE_EQ(U::getUserScoreLastNotificationTime(), 2.0);

    // A count other than zero, so that the reset checked below can be seen.
    U::setUserUserVideoClientTimes(5);
    // No version is recorded yet, so the next read drops this flag, sets the use count to 0 and
    // records the current version. Set once more after that, the flag stays.
    U::setNotNoticeUserScore(true);
    EXPECT_FALSE(U::getNotNoticeUserScore()); // first run of this version: reset
    EXPECT_EQ(onDisk("userScoreCurrVersionKey"), platform::Bundle::main().bundleVersion());
    EXPECT_EQ(U::getUserUseVideoClientTimes(), 0);
    U::setNotNoticeUserScore(true);
    EXPECT_TRUE(U::getNotNoticeUserScore());

    EXPECT_FALSE(U::getHomePageIntroShowed());
    U::setHomePageIntroShowed(false); // records the version whatever it is given
    EXPECT_TRUE(U::getHomePageIntroShowed());
    EXPECT_EQ(onDisk("kHomePageIntroShowedVersion"), platform::Bundle::main().bundleVersion());
    // An intro recorded for another version counts as not shown.
    defaults().setObject("0.1", "kPersonalCenterIntroShowedVersion");
    EXPECT_FALSE(U::getPersonalCenterIntroShowed());
}

// The flag says that the current token is known to the server, so it must not outlive a change of
// token.
TEST_F(UserDefaultsFacade, DeviceTokenChangeClearsTheRegisteredFlag)
{
    EXPECT_TRUE(U::getDeviceToken().isNull());
    U::setDeviceToken("tok-1");
    // Set after the token, since storing a new token clears it.
    U::setDeviceTokenRegistered(true);
    U::setDeviceToken("tok-1"); // the same token: flag unchanged
    EXPECT_TRUE(U::getDeviceTokenRegisteredToServerFlag());
    // A null token is ignored and the stored one stays.
    U::setDeviceToken(QString());
    EXPECT_EQ(U::getDeviceToken(), "tok-1");
    U::setDeviceToken("tok-2");
    EXPECT_FALSE(U::getDeviceTokenRegisteredToServerFlag());
    EXPECT_EQ(onDisk("device token distribution"), "tok-2");
    // Written past the setter: a stored empty token reads as null, just like an absent one.
    defaults().setObject("", "device token distribution");
    EXPECT_TRUE(U::getDeviceToken().isNull());
}

TEST_F(UserDefaultsFacade, SuggestionsSkipSettingsAndVolume)
{
    // One title appears twice; the comparison covers order and duplicates.
    const QStringList expected{"热映大片", "同步追剧", "韩剧频道", "经典剧场", "韩剧频道"};
    // Nothing is stored before the first read, so the list found on disk below was put there by
    // that read.
    EXPECT_FALSE(defaults().objectForKey("homePageSuggestionContent").isValid());
    EXPECT_EQ(U::getHomePageSuggestionContent(), expected);
    EXPECT_EQ(onDisk("homePageSuggestionContent").toStringList(), expected); // stored by the first read
    EXPECT_EQ(U::getHomePageSuggestionContent(), expected);
    // An empty list does not replace the stored one.
    U::setHomePageSuggestionContent({});
    EXPECT_EQ(U::getHomePageSuggestionContent(), expected);
    U::setHomePageSuggestionContent({"a"});
    EXPECT_EQ(U::getHomePageSuggestionContent(), QStringList{"a"});

    // Both start as true, so the false results prove that the function wrote to them.
    bool head = true, tail = true;
    U::getVideoSkipSetting(&head, &tail);
    EXPECT_FALSE(head);
    EXPECT_FALSE(tail);
    U::setVideoSkipSetting(true, false);
    // A null pointer is allowed for the half that the caller does not want.
    U::getVideoSkipSetting(&head, nullptr);
    EXPECT_TRUE(head);
    U::getVideoSkipSetting(nullptr, &tail);
    EXPECT_FALSE(tail);
    EXPECT_EQ(onDisk("video skip setting").toMap(), (QVariantMap{{"head", true}, {"tail", false}}));
    // Each variable starts with the opposite of the value expected, so one left unwritten would
    // fail.
    bool login = true, autoLogin = false;
    U::setCMCCWifiLoginSetting(false, true);
    U::getCMCCWifiLoginSetting(&login, &autoLogin);
    EXPECT_FALSE(login);
    EXPECT_TRUE(autoLogin);

    EXPECT_FLOAT_EQ(U::getSystemVolume(), 0.0f);
    U::saveSystemVolume(0.75f);
    EXPECT_FLOAT_EQ(U::getSystemVolume(), 0.75f);
    U::clearSystemVolume();
    EXPECT_FALSE(onDisk("systemVolumeKey").isValid());
    // Text in place of a number reads as volume 0.
    defaults().setObject("loud", "systemVolumeKey");
    EXPECT_FLOAT_EQ(U::getSystemVolume(), 0.0f);
    U::clearSystemVolume(); // not a number: kept
    EXPECT_EQ(defaults().objectForKey("systemVolumeKey"), "loud");

    // An empty list leaves nothing to read back, not even an empty value.
    U::setSearchPlaceHolderAndHotkeywords(QVariantList{});
    EXPECT_FALSE(U::getSearchPlaceHolderAndHotkeywords().isValid());
    U::setSearchPlaceHolderAndHotkeywords(QVariantList{"hint", "hot"});
    EXPECT_EQ(U::getSearchPlaceHolderAndHotkeywords().toList().size(), 2);
}

// A category list is a list of rows, and each row is a list of entries with a name and a code.
// Names and codes are drawn from it row by row.
TEST_F(UserDefaultsFacade, ChannelCategoriesByVideoType)
{
    const QVariantList first{QVariantList{QVariantMap{{"name", "全部"}, {"code", "0"}}}};
    U::setMovieChannelCategory(first);
    U::setMovieChannelCategory({}); // an empty list keeps the previous one
    EXPECT_EQ(U::getMovieChannelCategory(), first);
    EXPECT_EQ(U::getVideoChannelCategory(1), first);
    EXPECT_TRUE(U::getVideoChannelCategory(3).isEmpty());
    // No result at all, as opposed to an empty list, both for an unknown type and for a known type
    // without a stored list.
    EXPECT_FALSE(U::getVideoChannelCategoryName(3));
    EXPECT_FALSE(U::getVideoChannelCategoryName(2)); // no list stored for TV

    // Answers of the category requests, found by request id (types 1, 2, 16, 8, 7, 6).
    U::setCategoryRequestIds({11, 12, 13, 14, 15, 16});
    // Covers the kinds of row: two complete entries, an entry without name or code, an empty row,
    // an entry with only a name, and a key that is not a category.
    const QVariantMap answer{{"areav", QVariantList{QVariantMap{{"name", "内地"}, {"code", "a1"}},
                                                    QVariantMap{{"name", "香港"}, {"code", "a2"}}}},
                             {"agev", QVariantList{QVariantMap{{"other", 1}}}},
                             {"catv", QVariantList{}},
                             {"yearv", QVariantList{QVariantMap{{"name", "2013"}}}},
                             {"ignored", QVariantList{QVariantMap{{"name", "x"}}}}};
    // 13 is the third request id, and the third type is 16, so the answer goes to the comic list.
    U::categoryRequestingFinish(13, answer); // comic
    U::categoryRequestingFinish(99, answer); // unknown request: nothing
    // 12 belongs to the TV request, but an answer that is not a dictionary stores nothing.
    U::categoryRequestingFinish(12, "not a dictionary");
    EXPECT_TRUE(U::getTVChannelCategory().isEmpty());
    ASSERT_EQ(U::getComicChannelCategory().size(), 3); // agev, areav, yearv
    // The row without names stays in the stored list but gives no row here. The year has a name
    // but no code, so the codes below consist of a single row.
    EXPECT_EQ(*U::getVideoChannelCategoryName(16),
              (QVariantList{QVariantList{"内地", "香港"}, QVariantList{"2013"}})); // agev has no names
    // One list inside a list: a braced list of one list would be read as a
    // copy of it by some compilers.
    EXPECT_EQ(*U::getVideoChannelCategoryCode(16), (QVariantList{QVariant(QVariantList{"a1", "a2"})}));
    EXPECT_EQ(U::getCategory(QVariantMap{{"name", "n"}}, "name"), "n");
}

TEST(DateTexts, SameAndAdjacentDays)
{
    // The two times are only two minutes apart but lie on different days.
    const QDateTime lateEvening(QDate(2013, 3, 31), QTime(23, 59));
    const QDateTime earlyMorning(QDate(2013, 4, 1), QTime(0, 1));
    EXPECT_EQ(U::getFormatterDateString(lateEvening), "2013/03/31");
    EXPECT_TRUE(U::isDatesSameDay("2013/03/31", U::getFormatterDateString(lateEvening)));
    // Calendar days count, not hours: two minutes across midnight give 1, while nearly 24 hours
    // within one day give 0. The order of the arguments does not matter.
    EXPECT_EQ(U::isDatesAdjacent(lateEvening, earlyMorning), 1);
    EXPECT_EQ(U::isDatesAdjacent(earlyMorning, lateEvening), 1);
    EXPECT_EQ(U::isDatesAdjacent(lateEvening, QDateTime(QDate(2013, 3, 31), QTime(0, 0))), 0);
    EXPECT_EQ(U::isDatesAdjacent(lateEvening, QDateTime(QDate(2013, 4, 2), QTime(0, 1))), 2);
}
