/*
 * Gives play history and play positions one front. Positions go to PlayedVideoStore, history lists
 * to UserCenterHistoryManager and folders to UserCenterFiles. Clearing and collecting the local
 * details work on the current user's passport, which is empty when there is no user. The last
 * method does work of its own: it fills a record with the titles, type marks and list address that
 * suit the video's category.
 */
#include "Class/Utility/RecordPlayHistoryUtility.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/UserCenter/UserCenter/PlayedVideoStore.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/UserCenter/UserCenter/UserCenterFiles.h"
#include "modules/UserCenter/UserCenter/UserCenterHistoryManager.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

#include <climits>

void RecordPlayHistoryUtility::saveLocalHistoryByAid(int aid, int playOrder, float seconds, int quality, bool ended,
                                                     int vid)
{
    PlayedVideoStore::shared().savePosition(aid, playOrder, seconds, quality, ended, vid);
}

std::optional<QVariantList> RecordPlayHistoryUtility::getLocalHistoryByAid(int aid) const
{
    return PlayedVideoStore::shared().positionRecords(aid);
}

QString RecordPlayHistoryUtility::GetDocumentPath()
{
    return UserCenterFiles::documentsFolder();
}

QString RecordPlayHistoryUtility::GetUserPlayedVideoPlist()
{
    return PlayedVideoStore::path();
}

QString RecordPlayHistoryUtility::GetUserPlayHistoryPlist()
{
    // The empty passport makes this independent of the current user;
    // GetUserPlayHistoryPlistWithPassport takes a given account instead.
    return UserCenterHistoryManager::getUserPlayHistoryPlistWithPassport({});
}

QString RecordPlayHistoryUtility::getUserMainDirectory(const QString& passport)
{
    return UserCenterFiles::accountFolder(passport);
}

QString RecordPlayHistoryUtility::GetUserPlayHistoryPlistWithPassport(const QString& passport)
{
    return UserCenterHistoryManager::getUserPlayHistoryPlistWithPassport(passport);
}

int RecordPlayHistoryUtility::findPlayInfoInHistory(const QVariantList& history, const QVariantMap& record)
{
    return UserCenterHistoryManager::findPlayInfoInHistory(history, record);
}

QString RecordPlayHistoryUtility::currentPassport()
{
    const UserInterfacePtr user = UserCenter::shareInstance().getCurrentUser();
    return user ? user->getModelPassport() : QString();
}

bool RecordPlayHistoryUtility::clear()
{
    return UserCenterHistoryManager::sharedInstance().clear(currentPassport());
}

// Reads local history only and compares nothing with the server. Each video id, as text, maps to
// the texts its record has: video 77 with picture "p" and album title "A" gives "77": {picUrl:
// "p", title: "A"}. Records without any of the three are left out, and of two records with the
// same id the later one wins.
QVariantMap RecordPlayHistoryUtility::getDiffInfoBetweenLocalAndServer() const
{
    QVariantMap out;
    // Page 1 with INT_MAX entries asks for the whole history at once.
    const auto records = UserCenterHistoryManager::sharedInstance().getLocalHistoryListWithPage(1, INT_MAX,
                                                                                                currentPassport());
    for (const HistoryItemPtr& record : records) {
        QVariantMap details;
        if (!record->tvPicture.isEmpty())
            details.insert(QStringLiteral("picUrl"), record->tvPicture);
        if (!record->videoTitle.isEmpty())
            details.insert(QStringLiteral("videoTitle"), record->videoTitle);
        if (!record->albumTitle.isEmpty())
            details.insert(QStringLiteral("title"), record->albumTitle);
        if (!details.isEmpty())
            out.insert(QString::number(record->videoID), details);
    }
    return out;
}

int RecordPlayHistoryUtility::getVideoQualityFromServer(const QVariantMap& record)
{
    return UserCenterHistoryManager::getVideoQualityFromServer(record);
}

// Adds to the caller's map: keys written here replace older values, all others stay.
void RecordPlayHistoryUtility::saveVideoTitleAndVURLWithCid(int cid, int aid, int, int nextVid,
                                                            const QString& videoTitle, const QString& albumTitle,
                                                            int playOrder, QVariantMap& saved)
{
    auto& config = ConfigurationCenter::sharedCenter();
    const QString tvView = QStringLiteral("%1/client/tv/view.action?subjectId=%2&device=ipad&ipadNot=0");
    const QString apiView = QStringLiteral("%1/api/view.action?subjectId=%2&device=ipad&ipadNot=0");
    // Either sign is enough. Order 3 with nextVid 0, a last part, still counts as episodes; order
    // 1 with nextVid 0 is a single video.
    const bool episodes = nextVid != 0 || playOrder >= 2;
    const auto put = [&saved](const char* key, const QVariant& value) { saved.insert(QString::fromLatin1(key), value); };
    switch (cid) {
    case 1:
        if (!episodes)
            break;
        // Category 1 with episodes gets the same type and mark as category 8 and differs only in
        // its address.
        put("vurlList", tvView.arg(config.urlBase_yule()).arg(aid));
        put("videoType", 8);
        put("isIsNewsreelVideo", 1);
        break;
    case 2:
        put("vurlList", apiView.arg(config.urlBase()).arg(aid));
        put("isTVVideo", 1);
        break;
    case 6:
        put("vurlList", QStringLiteral("%1/client/tv/view.action?subjectId=%2&device=ipad&rev=2")
                            .arg(config.urlBase_yule())
                            .arg(aid));
        put("videoType", 6);
        put("isOriginal_StarVideo", 1);
        break;
    case 7:
        // This category gets a type but no list address.
        put("videoType", 7);
        break;
    case 8:
        put("vurlList", apiView.arg(config.urlBase()).arg(aid));
        put("videoType", 8);
        put("isIsNewsreelVideo", 1);
        break;
    case 16:
        if (!episodes)
            break;
        put("vurlList", apiView.arg(config.urlBase()).arg(aid));
        put("isTVVideo", 1);
        break;
    default:
        break;
    }
    // Has to agree with the switch: a category that gains a branch there must be added here too,
    // or its album title is lost.
    const bool known = cid == 2 || cid == 6 || cid == 7 || cid == 8 || ((cid == 1 || cid == 16) && episodes);
    if (!known) {
        // A single video has no album, so its own title goes under "title", even when empty.
        // Category 1, order 1, nextVid 0 and title "X" adds just title "X"; with order 2, "X" goes
        // under "videoTitle" and "title" takes the album's.
        put("title", videoTitle);
        return;
    }
    if (!videoTitle.isEmpty())
        put("videoTitle", videoTitle);
    if (!albumTitle.isEmpty())
        put("title", albumTitle);
}
