#pragma once
// The user's album subscriptions on the service: subscribing, unsubscribing,
// checking, telling the service the user saw an album's news (consume),
// asking which albums have news, and listing them page by page with a local
// copy of the first page per account ("subscribeLocal.plist" in the
// account's folder) for use without a network.
//
// Every list request carries the passport and page it was made with: its
// answer replaces the local copy of that passport only when it was for page 1.
//
// Threads: the builders run on the main thread; list answers are parsed on
// the request engine's workers, which write the local copy under the
// manager's file lock.
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"
#include "modules/UserCenter/UserCenter/SubscribeItem.h"
#include "modules/UserCenter/UserCenter/UserCenterFiles.h"
#include "modules/Utility/Classes/M9/Singleton.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <atomic>
#include <mutex>
#include <optional>

// Posted with a first page's answer by requestSubscribeFirstPageDidFinish.
inline constexpr const char* kNotificationUpdateSubscribeFirstPage = "kNotificationUpdateSubscribeFirstPage";

class UserCenterSubscribeManager : public m9::GuardedSingleton<UserCenterSubscribeManager> {
    friend class m9::GuardedSingleton<UserCenterSubscribeManager>;

public:
    // Request builders (the first argument is the passport); the item
    // receives the parsed answer.
    void addSubscribeRecord(const QString& passport, const RequestItemPtr& item, const QStringList& albumIds);
    void removeSubscribeRecord(const QString& passport, const RequestItemPtr& item, const QStringList& albumIds);
    void checkAlbumsSubscriptionStatus(const QString& passport, const RequestItemPtr& item, const QStringList& albumIds);
    void consumeSubscribeRecord(const QString& passport, const RequestItemPtr& item, const QStringList& albumIds);
    void updateSubscribeStatus(const QString& passport, const RequestItemPtr& item);
    // The page and size are the item's texts. Page 1 without a network is
    // answered from the local copy: {"subscribedAlbums": [...], "totalCount": 0}.
    void getSubscribeList(const QString& passport, const QString& cateCode, const RequestItemPtr& item);

    // The ids joined with ",".
    static QString getStringWithAlbumIds(const QStringList& albumIds);

    static inline const QString kLocalCopyFileName = QStringLiteral("subscribeLocal.plist");
    static QString localCopyPath(const QString& passport);
    void restoreRecordsFromCloud(const QVariantList& records, const QString& passport);
    bool clear(const QString& passport);
    // Nothing when the account has no folder.
    std::optional<QList<SubscribeItemPtr>> getLocalSubscribeRecords(const QString& passport) const;

    // Re-posts an answer's dictionary as kNotificationUpdateSubscribeFirstPage.
    void requestSubscribeFirstPageDidFinish(const ResponseItemPtr& response);
    void requestSubscribeFirstPageDidFailed(const ResponseItemPtr&) {}

    int page() const { return m_page; }
    int totalCount() const { return m_totalCount; }

    // Parse operations; failures are failure dictionaries.
    static QVariant parseSubscribingStatus(const QString& text);
    static QVariant parseSubscribedStatus(const QString& text);
    static QVariant parseSubscribeUpdateStatus(const QString& text);
    QVariant parseSubscribeAlbumsList(const QString& text, const QString& passport, int page);

private:
    UserCenterSubscribeManager() = default;
    ~UserCenterSubscribeManager() = default;
    // Notes the passport, adds it to the parameters and sends the item.
    void sendRequest(const QString& passport, const RequestItemPtr& item, const char* path, QVariantMap params,
                     ParseMethod parse);

    UserCenterFiles::LocalCopy m_localCopy{kLocalCopyFileName};
    int m_page = 0;
    std::atomic<int> m_totalCount = 0;
    QString m_currentPassport;
};
