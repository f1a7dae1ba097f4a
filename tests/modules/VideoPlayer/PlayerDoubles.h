#pragma once
// Stand-ins for the player engine's neighbours that later parts of the
// client build (user centre, play-position store, downloads, stream cache),
// and a recorder of the manager's notifications. Doubles, because those
// subsystems do not exist yet; each keeps only what the tests look at.
#include "modules/DataCenter/VideoAlbum/AlbumTestSupport.h"
#include "modules/VideoPlayer/QMPlayerServices.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/NetworkMonitor.h"

#include <QMap>
#include <QStringList>

#include <vector>

namespace player_test {

using testing_support::runUntil;

// The user centre: one account, logged in or not.
class FakeUserCenter : public QMPlayerUserCenter {
public:
    bool currentUserIsValid() const override { return !passport.isEmpty(); }
    QString currentUserPassport() const override { return passport; }
    bool currentUserIsVip() const override { return vip; }
    void addHistoryRecord(const QVariantMap& record) override { history.append(record); }

    QString passport;
    bool vip = false;
    QList<QVariantMap> history;
};

// The local play-position store in memory: per album its records, most
// recent first, one per vid.
class MemoryPlayHistory : public QMPlayerPlayHistoryStore {
public:
    std::optional<QVariantList> getLocalHistoryByAid(int aid) const override
    {
        if (!albums.contains(aid))
            return std::nullopt;
        return albums.value(aid);
    }
    void saveLocalHistoryByAid(int aid, int playOrder, float timeLength, int quality, bool ended, int vid) override
    {
        if (aid < 1)
            return;
        QVariantList& list = albums[aid];
        for (qsizetype i = list.size() - 1; i >= 0; --i)
            if (list.at(i).toMap().value("video playId").toInt() == vid)
                list.removeAt(i);
        list.prepend(QVariantMap{{"video playId", vid},
                                 {"videoPlayTimeLength", timeLength},
                                 {"videoQuality", quality},
                                 {"playOrder", playOrder},
                                 {"video play ended", ended}});
    }
    QMap<int, QVariantList> albums;
};

// Finished downloads by vid: the file and its quality.
class FakeDownloads : public QMPlayerDownloads {
public:
    QString downloadedFilePathByVideoID(int vid, int* quality) const override
    {
        const auto file = files.value(vid);
        if (quality)
            *quality = file.second;
        return file.first;
    }
    QString downloadedFilePathByVideoIDAndQuality(int vid, int quality) const override
    {
        const auto file = files.value(vid);
        return file.second == quality ? file.first : QString();
    }
    QMap<int, QPair<QString, int>> files;
};

// The stream cache's preload: records what it is asked.
class RecordingPreloader : public QMPlayerStreamPreloader {
public:
    bool shouldLoadVideoByLocalService() const override { return true; }
    void addPreloadPlayingTaskWithVid(int vid, int quality, const QString& url) override
    {
        tasks << QStringLiteral("%1 %2 %3").arg(vid).arg(quality).arg(url);
    }
    QStringList tasks;
};

// A player's reported events from the first "prepared" on, without repeats.
inline QStringList preparedFlow(const QStringList& events)
{
    QStringList out;
    for (const QString& e : events.mid(events.indexOf(QStringLiteral("prepared"))))
        if (out.isEmpty() || out.last() != e)
            out << e;
    return out;
}

// Writes down the manager's notifications by short name.
class NotificationLog {
public:
    NotificationLog()
    {
        for (const char* name : {"QMPlayerVideoManagerVideoItemDataFinishedNotification",
                                 "QMPlayerVideoManagerVideoItemDefinitionFinishedNotification",
                                 "QMPlayerVideoManagerNotificationNameVideoSeriesUpdateFinished",
                                 "QMPlayerVideoManagerVIPVideoAuthenticationSucceedNotification"}) {
            const QString full = QString::fromLatin1(name);
            const QString shortName = full.contains("DataFinished")         ? "DataFinished"
                                      : full.contains("DefinitionFinished") ? "DefinitionFinished"
                                      : full.contains("SeriesUpdate")       ? "SeriesUpdate"
                                                                            : "MemberKey";
            tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                full, nullptr, [this, shortName](const platform::Notification&) { names << shortName; }));
        }
    }
    int count(const QString& name) const { return int(names.count(name)); }
    QStringList names;

private:
    std::vector<platform::ObserverToken> tokens;
};

// The album fixture with the neighbours neutral (the services root is
// emptied after every test), on Wi-Fi, the high
// definition wanted and a known platform text.
class PlayerService : public album_test::AlbumService {
protected:
    void SetUp() override
    {
        AlbumService::SetUp();
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        auto& config = ConfigurationCenter::sharedCenter();
        config.setDefaultPlayQuality(2);
        config.setPlat(QStringLiteral("tab"));
    }
    void TearDown() override
    {
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        AlbumService::TearDown();
    }
    QString base() const { return QString::fromStdString(service.baseUrl()); }
};

} // namespace player_test
