// The sample service program keeps what users change in its state folder:
// stopped (by SIGTERM, or killed right after a change) and started again on
// the folder, it still has the account's change, history, favourite,
// subscription, comment and upload with its file; what an earlier run kept
// comes back as this one answers it (history records with their album's
// posters, comments trimmed, one history record per album). A state file
// that cannot be read is set aside with a warning and the service starts
// from its sample data. An album keeps one history record, its latest
// episode's.
#include "SampleService.h"
#include "routes/uploads.h"
#include "routes/usercenter.h"
#include "support/ChildProcess.h"
#include "support/ScriptedHttpServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <sys/wait.h>

namespace {

using testing_support::rawExchange;

const std::string kPassport = "viewer@example.com";
const std::string kPassword = "p&ss#w0rd=+%";
const std::string kToken = "tok-viewer-1";

std::string stateEncoded(const std::string& text)
{
    return QUrl::toPercentEncoding(QString::fromStdString(text)).toStdString();
}

// A query of names and values, each value encoded.
std::string stateQuery(const std::vector<std::pair<std::string, std::string>>& fields)
{
    std::string query;
    for (const auto& [name, value] : fields)
        query += (query.empty() ? "" : "&") + name + '=' + stateEncoded(value);
    return query;
}

class SampleServiceState : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (m_pid > 0)
            stop(SIGKILL);
    }

    // Starts the program on the folder; false when it did not listen.
    bool start()
    {
        m_output = m_dir.filePath(QStringLiteral("service-%1.out").arg(++m_starts));
        testing_support::ChildSetup setup;
        setup.standardOutputFile = m_output;
        setup.errorsWithOutput = true;
        m_pid = testing_support::startProgram(QStringLiteral(NIMB_SAMPLE_SERVICE_PROGRAM),
                                              {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--state"),
                                               stateFolder()},
                                              setup);
        if (m_pid <= 0)
            return false;
        static const QRegularExpression listening(QStringLiteral("^listening on (\\d+)$"),
                                                  QRegularExpression::MultilineOption);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            if (const auto match = listening.match(output()); match.hasMatch()) {
                m_port = uint16_t(match.captured(1).toInt());
                return true;
            }
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                return false;
            }
            QThread::msleep(20);
        }
        return false;
    }

    // Ends the program with the signal and reaps it.
    void stop(int signal)
    {
        ::kill(m_pid, signal);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    QString output() const
    {
        QFile file(m_output);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QString stateFolder() const { return m_dir.filePath(QStringLiteral("state")); }

    // The body of an exchange; the status in `status`.
    std::string exchange(const std::string& request, int* status = nullptr) const
    {
        const std::string raw = rawExchange(m_port, request);
        const size_t head = raw.find("\r\n\r\n");
        if (status)
            *status = raw.size() > 12 ? std::atoi(raw.c_str() + 9) : 0;
        return head == std::string::npos ? std::string() : raw.substr(head + 4);
    }
    std::string get(const std::string& path, const std::string& query) const
    {
        return exchange("GET " + path + (query.empty() ? "" : "?" + query)
                        + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    }
    std::string post(const std::string& path, const std::string& type, const std::string& body) const
    {
        return exchange("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: " + type
                        + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    }
    static QJsonObject json(const std::string& body) { return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object(); }

    // A signed user-centre request: a timestamp the service handed out, signed.
    QJsonObject signedGet(const std::string& path, std::vector<std::pair<std::string, std::string>> fields) const
    {
        const std::string ts = std::to_string(
            json(get("/passport/getts.json", "")).value("attachment").toObject().value("ts").toInteger());
        fields.emplace_back("ts", ts);
        fields.emplace_back("verify", sample::usercenter::md5Hex(ts + sample::usercenter::salt()));
        return json(get(path, stateQuery(fields))).value("attachment").toObject();
    }

    // --- what a user does ---
    QJsonObject logIn() const
    {
        return signedGet("/passport/login.json",
                         {{"passport", kPassport}, {"pwd", sample::usercenter::md5Hex(kPassword)}, {"gid", "g1"}});
    }
    void watch(long long vid) const
    {
        EXPECT_EQ(signedGet("/passport/his/ping.json", {{"passport", kPassport}, {"vid", std::to_string(vid)}, {"time", "42"}})
                      .value("status").toInt(-1), 0);
    }
    void favour(long long sid) const
    {
        EXPECT_EQ(signedGet("/passport/bookmark/savesid.json",
                            {{"passport", kPassport}, {"sid", std::to_string(sid)}, {"token", kToken}})
                      .value("status").toInt(-1), 0);
    }
    void subscribe(long long albumId) const
    {
        EXPECT_EQ(signedGet("/passport/subscribe/append.json", {{"passport", kPassport}, {"albumids", std::to_string(albumId)}})
                      .value("status").toInt(-1), 0);
    }
    // Posts a comment on album 5003; answers the status of the answer.
    int comment(const std::string& text) const
    {
        return json(post("/uservideo/reply/save.do", "application/x-www-form-urlencoded",
                         stateQuery({{"passport", kPassport}, {"objid", "500301"}, {"subobjid", "5003"}, {"content", text}})))
            .value("status")
            .toInt(-1);
    }
    // Registers, sends in one part and ends an upload; answers its id.
    std::string upload(const std::string& title, const std::string& bytes) const
    {
        const std::string t = "1700000000";
        const std::string form = post(
            "/upload/v.jhtml", "application/x-www-form-urlencoded",
            stateQuery({{"m", "add"}, {"passport", kPassport}, {"t", t},
                        {"sig", sample::usercenter::md5Hex(kPassport + t + sample::uploads::signingText())},
                        {"title", title}, {"categoriesId", "8"}, {"plevel", "0"},
                        {"videosize", std::to_string(bytes.size())}}));
        const QRegularExpression id(QStringLiteral("<id>(\\d+)</id>"));
        const std::string vid = id.match(QString::fromStdString(form)).captured(1).toStdString();
        const std::string boundary = "stateboundary";
        const std::string multipart = "--" + boundary
            + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"clip.mp4\"\r\nContent-Type: "
              "application/octet-stream\r\n\r\n"
            + bytes + "\r\n--" + boundary + "--\r\n";
        EXPECT_NE(post("/upload/part?id=" + vid + "&type=6&partNo=1&partsize=" + std::to_string(bytes.size()),
                       "multipart/form-data; boundary=" + boundary, multipart)
                      .find("<code>100</code>"),
                  std::string::npos);
        EXPECT_NE(get("/upload/part", "id=" + vid + "&type=7&size=" + std::to_string(bytes.size())).find("<code>100</code>"),
                  std::string::npos);
        return vid;
    }

    // --- what the service holds ---
    QJsonArray historyRecords() const
    {
        return signedGet("/passport/his/list.json", {{"passport", kPassport}, {"pg", "1"}, {"size", "20"}}).value("videos").toArray();
    }
    QList<long long> history() const
    {
        QList<long long> vids;
        for (const QJsonValue& v : historyRecords())
            vids << v.toObject().value("vid").toInteger();
        return vids;
    }
    QList<long long> favourites() const
    {
        QList<long long> sids;
        for (const QJsonValue& v : signedGet("/passport/bookmark/list.json",
                                             {{"passport", kPassport}, {"pg", "1"}, {"size", "20"}, {"token", kToken}})
                                       .value("videos").toArray())
            sids << v.toObject().value("sid").toInteger();
        return sids;
    }
    QList<long long> subscriptions() const
    {
        QList<long long> albums;
        for (const QJsonValue& v : signedGet("/passport/subscribe/list.json",
                                             {{"passport", kPassport}, {"page", "1"}, {"pagesize", "20"}})
                                       .value("detailedlist").toArray())
            albums << v.toObject().value("albumId").toInteger();
        return albums;
    }
    QJsonObject commentList() const
    {
        return json(get("/comment/reply/list.do", "objtype=1&objid=500301&subobjid=5003&pagetype=data&size=5&start=0"))
            .value("data")
            .toObject();
    }
    QStringList comments() const
    {
        QStringList texts;
        for (const QJsonValue& v : commentList().value("list").toArray())
            texts << v.toObject().value("content").toString();
        return texts;
    }
    QStringList uploads() const
    {
        QStringList titles;
        for (const QJsonValue& v : json(get("/upload/videinfo.jhtml", "m=list")).value("data").toObject().value("list").toArray())
            titles << v.toObject().value("title").toString();
        return titles;
    }
    QByteArray uploadedFile(const std::string& vid) const
    {
        QFile file(QDir(stateFolder()).filePath(QStringLiteral("uploads/%1.parts").arg(QString::fromStdString(vid))));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QString m_output;
    int m_starts = 0;
    pid_t m_pid = -1;
    uint16_t m_port = 0;
};

TEST_F(SampleServiceState, WhatUsersChangedOutlivesTheProcessWhateverEndsIt)
{
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(start()) << output().toStdString();
    ASSERT_EQ(logIn().value("status").toInt(-1), 0);
    ASSERT_EQ(signedGet("/passport/updateuser.json", {{"passport", kPassport}, {"nick", "河边的观众"}}).value("status").toInt(-1), 0);
    watch(500301);
    favour(5003);
    subscribe(5004);
    comment("灯笼街的夜景真好看");
    const std::string clip = "clip bytes \x01\x02 of an upload";
    const std::string vid = upload("我的第一个视频", clip);
    ASSERT_FALSE(vid.empty());

    // Ended as at a Ctrl-C of ./run.
    stop(SIGTERM);
    // The folder keeps the password only as salted hashes, never as it was
    // typed or as the MD5 a login sends; a login still works from those.
    QFile state(QDir(stateFolder()).filePath(QStringLiteral("state.txt")));
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    const QByteArray kept = state.readAll();
    EXPECT_FALSE(kept.contains(kPassword));
    EXPECT_FALSE(kept.contains(QByteArray::fromStdString(sample::usercenter::md5Hex(kPassword))));
    ASSERT_TRUE(start()) << output().toStdString();
    EXPECT_EQ(logIn().value("nickname").toString(), QStringLiteral("河边的观众"));
    EXPECT_NE(signedGet("/passport/login.json", {{"passport", kPassport}, {"pwd", sample::usercenter::md5Hex("wrong")}})
                  .value("status")
                  .toInt(0),
              0);
    EXPECT_EQ(history(), QList<long long>{500301});
    EXPECT_EQ(favourites(), QList<long long>{5003});
    EXPECT_EQ(subscriptions(), QList<long long>{5004});
    EXPECT_EQ(comments().value(0), QStringLiteral("灯笼街的夜景真好看"));
    EXPECT_EQ(uploads(), QStringList{QStringLiteral("我的第一个视频")});
    EXPECT_EQ(uploadedFile(vid), QByteArray::fromStdString(clip));

    // Killed right after a change answered: the change is there, nothing else lost.
    watch(500401);
    favour(5010);
    stop(SIGKILL);
    ASSERT_TRUE(start()) << output().toStdString();
    EXPECT_EQ(history(), (QList<long long>{500401, 500301}));
    EXPECT_EQ(favourites(), (QList<long long>{5010, 5003}));
    EXPECT_EQ(subscriptions(), QList<long long>{5004});
    EXPECT_EQ(comments().value(0), QStringLiteral("灯笼街的夜景真好看"));
    EXPECT_EQ(uploads(), QStringList{QStringLiteral("我的第一个视频")});
    // New numbers go on from the last ones handed out.
    const std::string second = upload("第二个视频", "more bytes");
    EXPECT_GT(std::stoll(second), std::stoll(vid));
    EXPECT_TRUE(output().isEmpty() || !output().contains(QStringLiteral("warning"))) << output().toStdString();
}

TEST_F(SampleServiceState, ACommentIsKeptTrimmedAndOneOfBlanksIsRefused)
{
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(start()) << output().toStdString();
    const QString count = commentList().value("allCount").toString();
    EXPECT_EQ(comment("    walk test 好看 \t"), 1);
    EXPECT_EQ(comments().value(0), QStringLiteral("walk test 好看"));
    EXPECT_NE(comment(" \t  "), 1);
    EXPECT_EQ(commentList().value("allCount").toString(), QString::number(count.toInt() + 1));
    EXPECT_EQ(comments().value(0), QStringLiteral("walk test 好看"));
}

// What an earlier run kept: history records without pictures, comments as
// they were typed. They come back with their album's posters, trimmed.
TEST_F(SampleServiceState, AnEarlierRunsRecordsComeBackWithTheirAlbumsPictures)
{
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(QDir().mkpath(stateFolder()));
    QFile state(QDir(stateFolder()).filePath(QStringLiteral("state.txt")));
    ASSERT_TRUE(state.open(QIODevice::WriteOnly));
    const std::string passport = kPassport;
    state.write(QByteArray::fromStdString("sample-service state 1\n"
                                          "history\trecord\t" + passport + "\t5003\t500301\t42\tLantern Street\t-1\t-1\t-1\t-1\t\n"
                                          "history\trecord\t" + passport + "\t0\t990001\t7\t\t-1\t-1\t-1\t-1\t\n"
                                          "comments\tcomment\t5003\t" + passport + "\t河边的观众\t    walk test 好看\t1700000000000\n"
                                          "end\t3\n"));
    state.close();

    ASSERT_TRUE(start()) << output().toStdString();
    const QJsonArray records = historyRecords();
    ASSERT_EQ(records.size(), 2);
    const QJsonObject watched = records.at(0).toObject();
    EXPECT_EQ(watched.value("vid").toInteger(), 500301);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(m_port);
    EXPECT_EQ(watched.value("tvHorBigPic").toString(), base + "/pictures/album/5003-h.png");
    EXPECT_EQ(watched.value("tvVerBigPic").toString(), base + "/pictures/album/5003-v.png");
    EXPECT_TRUE(get("/pictures/album/5003-h.png", "").starts_with("\x89PNG"));
    // A record of no album the catalogue holds names no picture.
    EXPECT_FALSE(records.at(1).toObject().contains("tvHorBigPic"));
    EXPECT_EQ(comments().value(0), QStringLiteral("walk test 好看"));
    EXPECT_FALSE(output().contains(QStringLiteral("warning"))) << output().toStdString();
}

// An album has one history record, its latest episode's, on top; a delete
// naming any episode of the album (with its album, or by the video alone)
// takes it away.
TEST_F(SampleServiceState, AnAlbumHasOneHistoryRecordItsLatestEpisodes)
{
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(start()) << output().toStdString();
    for (const std::string vs : {"600101|6001", "600102"}) {
        for (const long long vid : {600101, 500301, 600102, 600103})
            watch(vid);
        ASSERT_EQ(history(), (QList<long long>{600103, 500301}));
        const QJsonObject latest = historyRecords().at(0).toObject();
        EXPECT_EQ(latest.value("sid").toInteger(), 6001);
        EXPECT_EQ(latest.value("channel").toInt(), 3);
        EXPECT_EQ(signedGet("/passport/his/del.json", {{"passport", kPassport}, {"vs", vs}}).value("status").toInt(-1), 0);
        EXPECT_EQ(history(), QList<long long>{500301}) << vs;
    }
}

// An earlier run kept a record per video: each album's newest stands for it.
TEST_F(SampleServiceState, AnEarlierRunsRecordsOfOneAlbumFoldToTheNewest)
{
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(QDir().mkpath(stateFolder()));
    QFile state(QDir(stateFolder()).filePath(QStringLiteral("state.txt")));
    ASSERT_TRUE(state.open(QIODevice::WriteOnly));
    std::string lines = "sample-service state 1\n";
    for (const char* record : {"6001\t600103\t30", "5003\t500301\t42", "6001\t600102\t20", "6001\t600101\t10"})
        lines += "history\trecord\t" + kPassport + '\t' + record + "\t\t-1\t-1\t-1\t-1\t\n";
    state.write(QByteArray::fromStdString(lines + "end\t4\n"));
    state.close();

    ASSERT_TRUE(start()) << output().toStdString();
    EXPECT_EQ(history(), (QList<long long>{600103, 500301}));
    EXPECT_EQ(historyRecords().at(0).toObject().value("t").toInteger(), 30);
}

TEST_F(SampleServiceState, ADamagedStateFileIsSetAsideWithAWarning)
{
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(start()) << output().toStdString();
    watch(500301);
    stop(SIGTERM);

    // Cut short, as a copy that stopped half way would be.
    QFile state(QDir(stateFolder()).filePath(QStringLiteral("state.txt")));
    ASSERT_TRUE(state.open(QIODevice::ReadWrite));
    const QByteArray whole = state.readAll();
    ASSERT_TRUE(state.resize(whole.size() / 2));
    state.close();

    ASSERT_TRUE(start()) << output().toStdString();
    EXPECT_TRUE(output().contains(QStringLiteral("warning"))) << output().toStdString();
    EXPECT_TRUE(output().contains(QStringLiteral("state.txt"))) << output().toStdString();
    EXPECT_TRUE(QFile::exists(QDir(stateFolder()).filePath(QStringLiteral("state.txt.damaged"))));
    // The sample data: the fixture account logs in, its history is empty and takes new entries.
    EXPECT_EQ(logIn().value("status").toInt(-1), 0);
    EXPECT_TRUE(history().isEmpty());
    watch(500501);
    EXPECT_EQ(history(), QList<long long>{500501});
}

} // namespace
