// The upload engine against the sample service: form, parts, end, resuming,
// and the failures of each step.
#include "UploadFixture.h"

#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/UploadServiceSupport.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "platform/foundation/LocalizedStrings.h"

#include <QScopeGuard>

#include <algorithm>

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

std::vector<std::string> keysOf(const Fields& fields)
{
    std::vector<std::string> keys;
    for (const auto& [k, v] : fields)
        keys.push_back(k);
    return keys;
}

std::string valueOf(const Fields& fields, const std::string& key)
{
    for (const auto& [k, v] : fields)
        if (k == key)
            return v;
    return {};
}

// The part numbers the service received, in order; 0 for the end request.
std::vector<int> sentPartNumbers()
{
    std::vector<int> sent;
    for (const auto& part : sample::uploads::receivedAt("/part"))
        sent.push_back(part.query.find("type=7") != std::string::npos
                           ? 0
                           : std::stoi(part.query.substr(part.query.find("partNo=") + 7)));
    return sent;
}

TEST_F(UploadFixture, SendsFormPartsAndEndAndCleansUp)
{
    const QString path = makeMedia(250000);
    const QByteArray original = testing_support::readFile(path);
    auto item = makeRecord(path);
    engine()->postMedioWithItem(item, PostMediaTypeManual);
    ASSERT_TRUE(waitForNote(kNotificationPostMediaEndRequestFinish));

    const auto forms = sample::uploads::receivedAt("/v.jhtml");
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(keysOf(forms[0].fields),
              (std::vector<std::string>{"m", "outType", "title", "videosize", "categoriesId", "netname", "plevel",
                                        "uploadFrom", "t", "sig", "passport"}));
    EXPECT_NE(forms[0].contentType.find("charset=gb18030"), std::string::npos);
    EXPECT_EQ(valueOf(forms[0].fields, "title"), "我的视频");
    EXPECT_EQ(valueOf(forms[0].fields, "videosize"), "250000");
    EXPECT_EQ(valueOf(forms[0].fields, "netname"), "wifi");
    EXPECT_EQ(valueOf(forms[0].fields, "uploadFrom"), "65");
    EXPECT_EQ(valueOf(forms[0].fields, "passport"), user->passport.toStdString());

    const auto parts = sample::uploads::receivedAt("/part");
    ASSERT_EQ(parts.size(), 4u);
    const std::string vid = sample::uploads::registeredVids().at(0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(parts[i].query, "id=" + vid + "&type=6&partNo=" + std::to_string(i + 1) + "&partsize=102400");
        EXPECT_EQ(parts[i].partFieldName, "--FILE-FILE-FORM-DATA-BOUNDARY");
        EXPECT_EQ(parts[i].partFileName, "");
    }
    EXPECT_EQ(parts[2].partBytes, 250000u - 2 * 102400u);
    EXPECT_EQ(parts[3].query, "id=" + vid + "&type=7&size=250000&file=.MOV");
    EXPECT_EQ(sample::uploads::joinedParts(vid), original.toStdString());
    EXPECT_TRUE(sample::uploads::ended(vid));

    EXPECT_EQ(notesNamed(kNotificationPostMediaEndRequestFinish).at(0).object().toString(), "1");
    EXPECT_EQ(notesNamed(kNotificationPostMediaFormRequestFinish).size(), 1u);
    EXPECT_TRUE(notesNamed(kNotificationPostMediaEndRequestFailed).empty());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(listedRecord(QString::fromStdString(vid)).isEmpty());
}

TEST_F(UploadFixture, AnnouncesProgressFromTheSecondPartWhileAsked)
{
    struct Listener : PostMediaOperationDelegate {} listener;
    engine()->setPostIndexDelegate(&listener);
    engine()->postMedioWithItem(makeRecord(makeMedia(3 * 102400)), PostMediaTypeManual);
    ASSERT_TRUE(waitForNote(kNotificationPostMediaEndRequestFinish));
    const auto progress = notesNamed(kNotificationPostMediaIndexRequestFinish);
    ASSERT_EQ(progress.size(), 2u);
    EXPECT_EQ(progress[0].object().value<UploadPosition>(), (UploadPosition{2, 3}));
    EXPECT_EQ(progress[1].object().value<UploadPosition>(), (UploadPosition{3, 3}));
}

TEST_F(UploadFixture, PartCountsAndSuccessAnswers)
{
    EXPECT_EQ(PostFileManager::partCountForSize(307200), 3);
    EXPECT_EQ(PostFileManager::partCountForSize(102401), 2);
    EXPECT_EQ(PostFileManager::partCountForSize(102400), 1);
    const std::pair<const char*, bool> answers[] = {
        {"<code>100</code>", true}, {"<r><code> 100 </code></r>", true}, {"<code>101</code>", false},
        {"100", false},             {"", false},                        {"<code>100", false}};
    for (const auto& [text, success] : answers)
        EXPECT_EQ(PostMediaOperation::isSucessWithResposeString(QString::fromUtf8(text)), success) << text;

    // The last part of 102401 bytes is one byte, announced with the part size.
    engine()->postMedioWithItem(makeRecord(makeMedia(102401)), PostMediaTypeManual);
    ASSERT_TRUE(waitForNote(kNotificationPostMediaEndRequestFinish));
    const auto parts = sample::uploads::receivedAt("/part");
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[1].partBytes, 1u);
    EXPECT_NE(parts[1].query.find("partNo=2&partsize=102400"), std::string::npos);
}

TEST_F(UploadFixture, FormAnswersThatAreNoRegistration)
{
    // The service's message, the missing title worded by the string table.
    sample::uploads::answerNextFormWith("<result><errmsg>请填写标题</errmsg></result>");
    engine()->postMedioWithItem(makeRecord(makeMedia(1000)), PostMediaTypeManual);
    ASSERT_TRUE(waitForNote(kNotificationPostMediaFormRequestFailed));
    EXPECT_EQ(notesNamed(kNotificationPostMediaFormRequestFailed).at(0).object().toString(),
              platform::localizedString(QStringLiteral("errorTitle")));
    EXPECT_NE(platform::localizedString(QStringLiteral("errorTitle")), QStringLiteral("errorTitle"));

    // An empty id with a part address: code 10 and no part.
    sample::uploads::answerNextFormWith("<result><code>100</code><id></id><vto>http://127.0.0.1:1/x</vto></result>");
    engine()->postMedioWithItem(makeRecord(makeMedia(1000, QStringLiteral("b.MOV"))), PostMediaTypeManual);
    ASSERT_TRUE(waitForNote(kNotificationPostMediaEndRequestFailed));
    EXPECT_EQ(notesNamed(kNotificationPostMediaEndRequestFailed).at(0).object().toInt(), PostMediaFailureBadAnswer);
    EXPECT_TRUE(sample::uploads::receivedAt("/part").empty());
    EXPECT_TRUE(PostFileManager::getPostMediaArray().isEmpty());
}

TEST_F(UploadFixture, RecordsWithoutPassportOrTitleFailAtOnce)
{
    auto noPassport = makeRecord(makeMedia(10));
    noPassport->passport.clear();
    auto noTitle = makeRecord(makeMedia(10, QStringLiteral("b.MOV")), QString());
    noTitle->categoryID.clear();
    engine()->postMedioWithItem(noPassport, PostMediaTypeManual);
    engine()->postMedioWithItem(noTitle, PostMediaTypeManual);
    const auto failed = notesNamed(kNotificationPostMediaEndRequestFailed);
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[0].object().toInt(), PostMediaFailureNoPassport);
    EXPECT_EQ(failed[1].object().toInt(), PostMediaFailureNoTitle);
}

TEST_F(UploadFixture, AWaitingRecordIsRegisteredWithoutParts)
{
    auto item = makeRecord(makeMedia(5000));
    item->videoStatus = QStringLiteral("2");
    engine()->postFormWithItem(item);
    ASSERT_TRUE(waitForNote(kNotificationPostMediaFormRequestFinish));
    platform::mainthread::drain();
    EXPECT_TRUE(sample::uploads::receivedAt("/part").empty());
    const auto position = PostFileManager::getPostMediaStreammingIndexWithVid(item->vid);
    ASSERT_TRUE(position);
    EXPECT_EQ(*position, (UploadPosition{0, 1}));
    EXPECT_EQ(listedRecord(item->vid).value("status").toString(), "2");
}

TEST_F(UploadFixture, StoppedUploadResumesAtTheNextPartAfterARestart)
{
    const QString path = makeMedia(250000);
    const QByteArray original = testing_support::readFile(path);
    sample::uploads::refusePartOnce(3);
    engine()->postMedioWithItem(makeRecord(path), PostMediaTypeManual);
    ASSERT_TRUE(waitForNote(kNotificationPostMediaEndRequestFailed));
    const QString vid = QString::fromStdString(sample::uploads::registeredVids().at(0));
    EXPECT_EQ(*PostFileManager::getPostMediaStreammingIndexWithVid(vid), (UploadPosition{2, 3}));

    // A restart: the engine ends, the stored list is read back from disk.
    PostMediaOperation::endPostMediaOperation();
    platform::UserDefaults::standard().synchronize();
    platform::UserDefaults reread(platform::UserDefaults::standard().path());
    EXPECT_EQ(reread.arrayForKey(QStringLiteral("UPDATEARRAY")).size(), 1);
    auto fresh = engine();
    EXPECT_EQ(listedRecord(vid).value("status").toString(), "1");

    notes.clear();
    const auto records = PostFileManager::getPostMediaArray();
    ASSERT_EQ(records.size(), 1);
    fresh->postMedioWithItem(records.at(0), PostMediaTypeManual);
    ASSERT_TRUE(waitForNote(kNotificationPostMediaEndRequestFinish));
    const auto parts = sample::uploads::receivedAt("/part");
    ASSERT_EQ(parts.size(), 5u); // 1, 2, 3 refused, then 3 and the end
    EXPECT_NE(parts[3].query.find("partNo=3&"), std::string::npos);
    EXPECT_NE(parts[4].query.find("type=7"), std::string::npos);
    EXPECT_EQ(sample::uploads::joinedParts(vid.toStdString()), original.toStdString());
}

// Batches are read ahead while earlier ones go out: every part still goes
// once and in order, and a part refused while later batches wait in the
// queue stops the upload there, to resume at that part.
TEST_F(UploadFixture, PartsOfManyBatchesGoOnceInOrderAndAFailureAmongThemResumesThere)
{
    const QString path = makeMedia(17 * 102400 - 1000);
    const QByteArray original = testing_support::readFile(path);
    sample::uploads::refusePartOnce(8);
    engine()->postMedioWithItem(makeRecord(path), PostMediaTypeManual);
    ASSERT_TRUE(waitForNote(kNotificationPostMediaEndRequestFailed));
    EXPECT_EQ(notesNamed(kNotificationPostMediaEndRequestFailed).at(0).object().toInt(), PostMediaFailureBadAnswer);
    const QString vid = QString::fromStdString(sample::uploads::registeredVids().at(0));
    EXPECT_EQ(*PostFileManager::getPostMediaStreammingIndexWithVid(vid), (UploadPosition{7, 17}));
    EXPECT_TRUE(testing_support::runUntil([&] { return engine()->queuedPartCount() == 0; }));

    notes.clear();
    const auto records = PostFileManager::getPostMediaArray();
    ASSERT_EQ(records.size(), 1);
    engine()->postMedioWithItem(records.at(0), PostMediaTypeManual);
    ASSERT_TRUE(waitForNote(kNotificationPostMediaEndRequestFinish));
    // Parts 1 to 8 (refused), the next ones that went out (and were stored)
    // before the refusal was read on the main thread, then 8, the parts
    // after those and the end: no stored part goes twice.
    const std::vector<int> sent = sentPartNumbers();
    const auto resumed = std::find(sent.begin() + 8, sent.end(), 8);
    ASSERT_NE(resumed, sent.end());
    EXPECT_EQ(std::vector<int>(sent.begin(), sent.begin() + 8), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    for (auto it = sent.begin() + 8; it != resumed; ++it)
        EXPECT_EQ(*it, 9 + (it - sent.begin() - 8));
    std::vector<int> rest{8};
    for (int partNo = 9 + int(resumed - sent.begin() - 8); partNo <= 17; ++partNo)
        rest.push_back(partNo);
    rest.push_back(0);
    EXPECT_EQ(std::vector<int>(resumed, sent.end()), rest);
    EXPECT_EQ(sample::uploads::joinedParts(vid.toStdString()), original.toStdString());
}

// A part of the stopped upload still on its way when the upload resumes
// (the service holds it back once it came whole, as a busy service may do)
// is answered before the resumed parts go, and the part it answered while
// the resume waited does not go again. The clock stands still: the
// resume's wait is not cut short by its bound on a busy machine.
TEST_F(UploadFixture, AResumeWaitsForAPartOfTheStoppedUploadStillOnItsWay)
{
    testing_support::VirtualTime clock;
    const QString path = makeMedia(17 * 102400 - 1000);
    const QByteArray original = testing_support::readFile(path);
    sample::uploads::refusePartOnce(8);
    sample::uploads::holdPartOnce(9);
    const auto released = qScopeGuard([] { sample::uploads::releaseHeldPart(); });
    engine()->postMedioWithItem(makeRecord(path), PostMediaTypeManual);
    ASSERT_TRUE(waitForNote(kNotificationPostMediaFormRequestFinish));
    // The parts go one after another on the request thread: the main thread
    // reads part 8's refusal only once part 9 is out, at the service.
    ASSERT_TRUE(testing_support::blockUntil([] { return sample::uploads::partIsHeld(); }));
    ASSERT_TRUE(waitForNote(kNotificationPostMediaEndRequestFailed));

    notes.clear();
    const auto records = PostFileManager::getPostMediaArray();
    ASSERT_EQ(records.size(), 1);
    // The resume is asked while part 9 is held: it waits for its answer.
    engine()->postMedioWithItem(records.at(0), PostMediaTypeManual);
    ASSERT_TRUE(sample::uploads::partIsHeld());
    sample::uploads::releaseHeldPart();
    ASSERT_TRUE(waitForNote(kNotificationPostMediaEndRequestFinish));
    EXPECT_EQ(sentPartNumbers(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 8, 10, 11, 12, 13, 14, 15, 16, 17, 0}));
    const QString vid = QString::fromStdString(sample::uploads::registeredVids().at(0));
    EXPECT_EQ(sample::uploads::joinedParts(vid.toStdString()), original.toStdString());
}

// The network turns to mobile data, which the user has not allowed uploads
// over, while a part is out (the service holds it back once it came whole):
// the part's exchange is cut at once, before the service answers it, and
// nothing more of the upload goes out; the upload is stopped where it was.
// The service stores that part all the same: resumed on Wi-Fi, the upload
// sends it again, and the file the service joins is whole.
TEST_F(UploadFixture, AStopForMobileDataCutsThePartOnItsWayAtOnce)
{
    ASSERT_FALSE(ConfigurationCenter::sharedCenter().shouldProcessHugeFlowActionWhenWiFiTo3G());
    const QString path = makeMedia(17 * 102400 - 1000);
    const QByteArray original = testing_support::readFile(path);
    sample::uploads::holdPartOnce(9);
    const auto released = qScopeGuard([] { sample::uploads::releaseHeldPart(); });
    engine()->postMedioWithItem(makeRecord(path), PostMediaTypeManual);
    ASSERT_TRUE(waitForNote(kNotificationPostMediaFormRequestFinish));
    ASSERT_TRUE(testing_support::blockUntil([] { return sample::uploads::partIsHeld(); }));

    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWWAN);
    // Its request ends while the service still holds it: the client gave up
    // the exchange, the answer would come over mobile data.
    ASSERT_TRUE(testing_support::runUntil([&] { return engine()->queuedPartCount() == 0; }));
    EXPECT_TRUE(sample::uploads::partIsHeld());
    const QString vid = QString::fromStdString(sample::uploads::registeredVids().at(0));
    EXPECT_EQ(listedRecord(vid).value("status").toString(), "1");

    sample::uploads::releaseHeldPart();
    ASSERT_TRUE(testing_support::blockUntil([] { return sentPartNumbers().size() == 9; }));
    ASSERT_TRUE(testing_support::runUntilNetworkRequestsEnd());
    EXPECT_EQ(engine()->queuedPartCount(), 0);
    // Part 9 is the service's record of what came before the cut.
    EXPECT_EQ(sentPartNumbers(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(notesNamed(kNotificationPostMediaEndRequestFinish).empty());

    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
    PostFileManager::changePostingStatus(0, vid);
    const auto records = PostFileManager::getPostMediaArray();
    ASSERT_EQ(records.size(), 1);
    engine()->postMedioWithItem(records.at(0), PostMediaTypeManual);
    ASSERT_TRUE(waitForNote(kNotificationPostMediaEndRequestFinish));
    EXPECT_EQ(sentPartNumbers(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 10, 11, 12, 13, 14, 15, 16, 17, 0}));
    EXPECT_EQ(sample::uploads::joinedParts(vid.toStdString()), original.toStdString());
}

// The user stops an upload while a part is out and its link is dead (the
// service never answers it), then resumes it: the resume waits for that
// part no longer than its bound, then cuts it and goes on; the upload ends
// whole. When the cut copy reaches the service at last, after the resumed
// one and the end, the file stays whole. The clock is virtual: the request
// timeouts, on the same clock, stay far off.
TEST_F(UploadFixture, AResumeAgainstADeadLinkStartsWithinItsBound)
{
    testing_support::VirtualTime clock;
    const QString path = makeMedia(17 * 102400 - 1000);
    const QByteArray original = testing_support::readFile(path);
    sample::uploads::holdPartOnce(9);
    const auto released = qScopeGuard([] { sample::uploads::releaseHeldPart(); });
    engine()->postMedioWithItem(makeRecord(path), PostMediaTypeManual);
    ASSERT_TRUE(waitForNote(kNotificationPostMediaFormRequestFinish));
    ASSERT_TRUE(testing_support::blockUntil([] { return sample::uploads::partIsHeld(); }));
    const QString vid = QString::fromStdString(sample::uploads::registeredVids().at(0));
    // The answers of parts 1 to 8 are read.
    ASSERT_TRUE(testing_support::runUntil([&] {
        const auto position = engine()->getPostMediaIndex();
        return position && position->row == 8;
    }));

    // The stop of the upload page's button, then its resume.
    PostFileManager::changePostingStatus(1, vid);
    engine()->cancelCurrentRequest();
    PostFileManager::changePostingStatus(0, vid);
    const auto records = PostFileManager::getPostMediaArray();
    ASSERT_EQ(records.size(), 1);
    engine()->postMedioWithItem(records.at(0), PostMediaTypeManual);
    ASSERT_GT(engine()->queuedPartCount(), 0) << "the resume waits for the part on its way";
    clock.advance(kPostMediaResumeWaitBound);
    ASSERT_TRUE(waitForNote(kNotificationPostMediaEndRequestFinish));
    EXPECT_TRUE(sample::uploads::partIsHeld()) << "the dead link never answered";
    EXPECT_EQ(sentPartNumbers(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 0}));
    EXPECT_EQ(sample::uploads::joinedParts(vid.toStdString()), original.toStdString());

    sample::uploads::releaseHeldPart();
    ASSERT_TRUE(testing_support::blockUntil([] { return sentPartNumbers().size() == 19; }));
    EXPECT_EQ(sentPartNumbers().back(), 9);
    EXPECT_EQ(sample::uploads::joinedParts(vid.toStdString()), original.toStdString());
}

TEST_F(UploadFixture, AFailedFormKeepsTheMediaAndStopsTheRecord)
{
    const QString path = makeMedia(5000);
    auto item = makeRecord(path);
    sample::uploads::answerNextForm(500);
    engine()->postMedioWithItem(item, PostMediaTypeManual);
    ASSERT_TRUE(waitForNote(kNotificationPostMediaEndRequestFailed));
    EXPECT_EQ(notesNamed(kNotificationPostMediaEndRequestFailed).at(0).object().toInt(), PostMediaFailureRequest);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(item->videoStatus, "1");
}

TEST_F(UploadFixture, ARefusedPartConnectionIsReportedAndStoresNoNegativeRow)
{
    sample::uploads::setPartBase("http://127.0.0.1:1/upload/part"); // nothing listens there
    engine()->postMedioWithItem(makeRecord(makeMedia(250000)), PostMediaTypeManual);
    ASSERT_TRUE(waitForNote(kNotificationPostMediaEndRequestFailed, 20000));
    EXPECT_EQ(notesNamed(kNotificationPostMediaEndRequestFailed).at(0).object().toInt(), PostMediaFailureRequest);
    const QString vid = QString::fromStdString(sample::uploads::registeredVids().at(0));
    EXPECT_EQ(*PostFileManager::getPostMediaStreammingIndexWithVid(vid), (UploadPosition{0, 3}));
    EXPECT_TRUE(testing_support::runUntil([&] { return engine()->queuedPartCount() == 0; }));
    EXPECT_EQ(notesNamed(kNotificationPostMediaEndRequestFailed).size(), 1u);
}

TEST_F(UploadFixture, AMediaFileCutShortDuringTheUploadFailsItInsteadOfStallingIt)
{
    // The record announces three parts; the file holds only the first.
    auto item = makeRecord(makeMedia(102400));
    item->videoSize = 250000;
    engine()->postMedioWithItem(item, PostMediaTypeManual);
    ASSERT_TRUE(waitForNote(kNotificationPostMediaEndRequestFailed));
    EXPECT_EQ(notesNamed(kNotificationPostMediaEndRequestFailed).at(0).object().toInt(), PostMediaFailureRequest);
    EXPECT_TRUE(notesNamed(kNotificationPostMediaEndRequestFinish).empty());
    for (const auto& part : sample::uploads::receivedAt("/part"))
        EXPECT_EQ(part.query.find("type=7"), std::string::npos); // no end request
}

TEST_F(UploadFixture, AnEngineEndedWithAFormOutHearsNothing)
{
    engine()->postMedioWithItem(makeRecord(makeMedia(5000)), PostMediaTypeManual);
    PostMediaOperation::endPostMediaOperation();
    ASSERT_TRUE(testing_support::runUntilNetworkRequestsEnd());
    EXPECT_TRUE(notes.empty());
    EXPECT_TRUE(PostFileManager::getPostMediaArray().isEmpty());
}

TEST_F(UploadFixture, WaitingUploadsStartNewestFirst)
{
    auto older = makeRecord(makeMedia(3000, QStringLiteral("older.MOV")), QStringLiteral("older"));
    auto newer = makeRecord(makeMedia(3000, QStringLiteral("newer.MOV")), QStringLiteral("newer"));
    older->videoStatus = newer->videoStatus = QStringLiteral("2");
    engine()->postFormWithItem(older);
    ASSERT_TRUE(testing_support::runUntil([&] { return !older->vid.isEmpty(); }));
    engine()->postFormWithItem(newer);
    ASSERT_TRUE(testing_support::runUntil([&] { return !newer->vid.isEmpty(); }));
    notes.clear();
    engine()->startPostMedia();
    ASSERT_TRUE(waitForNote(kNotificationPostMediaEndRequestFinish));
    EXPECT_TRUE(sample::uploads::ended(newer->vid.toStdString()));
    // The next one follows half a second after the first ended.
    ASSERT_TRUE(testing_support::runUntil([&] { return notesNamed(kNotificationPostMediaEndRequestFinish).size() == 2; }));
    EXPECT_EQ(sample::uploads::registeredVids().size(), 2u);
    EXPECT_TRUE(sample::uploads::ended(sample::uploads::registeredVids().at(0)));
    EXPECT_TRUE(PostFileManager::getPostMediaArray().isEmpty());
}

} // namespace
