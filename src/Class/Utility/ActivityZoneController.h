#pragma once
// The service's current promotion (the activity zone): a short text, an
// address to open and an icon, valid between two dates. The controller
// fetches the announcement from the older API, keeps it in
// Documents/ActivityZoneInfoFolder, says by "activityZoneUpdated" whether one
// is available, answers the stored one while it is valid and downloads its
// icon. Main thread.
#include "modules/NimbHTTPRequest/NimbHTTPRequestDelegate.h"
#include "modules/Utility/Classes/M9/Singleton.h"

#include <QImage>
#include <QString>

#include <memory>

class NimbHTTPRequest;

inline constexpr const char* kActivityZoneUpdated = "activityZoneUpdated";
inline constexpr const char* kActivityZoneUpdatedKey = "ActivityZoneUpdatedKey";

class ActivityZoneController : public m9::PlainSingleton<ActivityZoneController>, public NimbHTTPRequestDelegate {
    friend class m9::PlainSingleton<ActivityZoneController>;

public:
    static QString getRootPath();
    static QString storedAnnouncementPath();

    bool didFetchData = false;

    // Fetches unless an announcement was stored in this run.
    void downloadNewActivityInfo();
    void reDownloadNewActivityInfo();
    void didGetMetaData(NimbHTTPRequest& request);
    void didFailToGetMetaData(NimbHTTPRequest& request);
    void notifyActivityZoneUpdated(bool available);
    // The stored announcement while it is valid and has an address; all
    // three outputs are left empty otherwise. Null pointers are skipped.
    void getLocalActivityText(QString* text, QImage* iconImage, QString* activityURL) const;
    void fetchIconImage(const QString& iconUrl, bool isReplace);
    void didGetIconImage(NimbHTTPRequest& request);
    void didFailToGetIconImage(NimbHTTPRequest&) {}

    // The icon download in flight or last made (null before the first).
    const std::shared_ptr<NimbHTTPRequest>& iconRequest() const { return m_iconRequest; }

    void requestFinished(NimbHTTPRequest& request) override;
    void requestFailed(NimbHTTPRequest& request) override;

private:
    ActivityZoneController();
    ~ActivityZoneController() override;

    std::shared_ptr<NimbHTTPRequest> m_metaRequest;
    std::shared_ptr<NimbHTTPRequest> m_iconRequest;
};
