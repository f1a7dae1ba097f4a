/*
 * Fetches the current activity announcement, stores it in a folder under the documents and reads
 * it back for display. One object is the delegate of two requests, the description and the icon,
 * and tells them apart by pointer. A usable description sets didFetchData, which stops further
 * downloads until a new one is forced, and the outcome of that request is posted as a
 * notification. Reading relies on the stored files alone, so an announcement saved in an earlier
 * run can still be shown.
 */
#include "Class/Utility/ActivityZoneController.h"
#include "Class/Utility/Logging.h"

#include "Class/Utility/CommVideoUrlGenerator.h"
#include "Class/Utility/JsonDataAnalyser.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Scheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace {

// These keys serve both the service's answer, where the values are texts, and the stored file,
// where they are dates.
const QString kBeginDate = QStringLiteral("beginDate");
const QString kEndDate = QStringLiteral("endDate");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

} // namespace

ActivityZoneController::ActivityZoneController()
{
    // The folder has to exist before an announcement or icon is written into it.
    QDir().mkpath(getRootPath());
}

ActivityZoneController::~ActivityZoneController()
{
    // Either request may still be running; clearing its delegate keeps it from calling back into
    // the deleted controller.
    for (const auto& request : {m_metaRequest, m_iconRequest})
        if (request)
            request->clearDelegatesAndCancel();
}

QString ActivityZoneController::getRootPath()
{
    return QDir(platform::folders::documents()).filePath(QStringLiteral("ActivityZoneInfoFolder"));
}

QString ActivityZoneController::storedAnnouncementPath()
{
    return QDir(getRootPath()).filePath(QStringLiteral("activityZone.plist"));
}

// Does nothing once an announcement has been fetched. After a failure or an unusable answer the
// flag is false, so the next call tries again; a description request still under way is dropped
// and started anew.
void ActivityZoneController::downloadNewActivityInfo()
{
    if (didFetchData)
        return;
    if (m_metaRequest)
        m_metaRequest->clearDelegatesAndCancel();
    m_metaRequest = NimbHTTPRequest::requestWithURL(
        QUrl(CommVideoUrlGenerator::sharedInstance()->getActivityZoneUrl()));
    m_metaRequest->setDelegate(this);
    m_metaRequest->setAllowResumeForFileDownloads(true);
    m_metaRequest->startAsynchronous();
}

void ActivityZoneController::reDownloadNewActivityInfo()
{
    // Without this the call below would return at once. The stored announcement stays readable
    // until an answer replaces or removes it.
    didFetchData = false;
    downloadNewActivityInfo();
}

void ActivityZoneController::requestFinished(NimbHTTPRequest& request)
{
    if (&request == m_iconRequest.get())
        didGetIconImage(request);
    else
        didGetMetaData(request);
}

void ActivityZoneController::requestFailed(NimbHTTPRequest& request)
{
    if (&request == m_iconRequest.get())
        didFailToGetIconImage(request);
    else
        didFailToGetMetaData(request);
}

// Accepts only a first element that is a dictionary with flag 0. Any other answer deletes the
// stored announcement, so an old one is no longer shown.
void ActivityZoneController::didGetMetaData(NimbHTTPRequest& request)
{
    const QVariant first = Shortcuts::firstObject(JsonDataAnalyser::analyse(request.responseString()).toList());
    const QVariantMap element = first.toMap();
    if (!Shortcuts::isDictionary(first) || Shortcuts::integerForKey(element, QStringLiteral("flag")) != 0) {
        didFetchData = false;
        QFile::remove(storedAnnouncementPath());
    } else {
        didFetchData = true;
        QVariantMap stored = element;
        for (const QString& key : {kBeginDate, kEndDate}) {
            // Taking the key out first means it returns only as a real date. "2024-05-01 08:00:00"
            // is put back as a date, while "2024-05-01" does not fit the format and leaves that
            // end of the period open.
            const QVariant v = stored.take(key);
            if (!Shortcuts::isString(v) || v.toString().isEmpty())
                continue;
            // Dates are wall-clock times of the device's zone; texts that do not parse are dropped.
            const QDateTime date = QDateTime::fromString(v.toString(), kDateFormat);
            if (date.isValid())
                stored.insert(key, date);
        }
        // Written before the notification goes out, so a receiver that reads the announcement at
        // once gets the new one.
        platform::plist::writeFileOrWarn(lcClassUtility(), storedAnnouncementPath(), stored);
    }
    notifyActivityZoneUpdated(didFetchData);
}

// Unlike an unusable answer, a failed request leaves the stored file alone, so the last
// announcement can still be read.
void ActivityZoneController::didFailToGetMetaData(NimbHTTPRequest&)
{
    didFetchData = false;
    notifyActivityZoneUpdated(false);
}

void ActivityZoneController::notifyActivityZoneUpdated(bool available)
{
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(kActivityZoneUpdated), nullptr,
                                                       {{QString::fromLatin1(kActivityZoneUpdatedKey), available}});
}

// Each output may be null when the caller does not need it. All given ones are emptied first, so
// every early return leaves nothing to show.
void ActivityZoneController::getLocalActivityText(QString* text, QImage* iconImage, QString* activityURL) const
{
    if (text)
        *text = QString();
    if (iconImage)
        *iconImage = QImage();
    if (activityURL)
        *activityURL = QString();
    const auto stored = platform::plist::readFile(storedAnnouncementPath());
    if (!stored)
        return;
    const QVariantMap announcement = stored->toMap();
    const QDateTime now = platform::Scheduler::shared().currentDate();
    const QDateTime begin = Shortcuts::dateForKey(announcement, kBeginDate);
    const QDateTime end = Shortcuts::dateForKey(announcement, kEndDate);
    // Both ends belong to the period: with an end of 18:00:00 the announcement still shows at
    // exactly that time but not after it. A missing date sets no limit.
    if ((begin.isValid() && now < begin) || (end.isValid() && now > end))
        return;
    // An announcement without an address counts as none, even if it has a text.
    const QVariant address = announcement.value(QStringLiteral("activateUrl"));
    if (!Shortcuts::isString(address) || address.toString().isEmpty())
        return;
    if (text)
        *text = Shortcuts::stringForKey(announcement, QStringLiteral("text"));
    if (iconImage) {
        // The extension comes from the service: only a plain word may name a file of the folder.
        const QString extension = Shortcuts::stringForKey(announcement, QStringLiteral("iconPathExtention"));
        static const QRegularExpression plainWord(QStringLiteral("^[A-Za-z0-9]*$"));
        // If the extension is refused or the file cannot be loaded, the image stays null while
        // text and address are still returned.
        if (plainWord.match(extension).hasMatch())
            *iconImage = QImage(QDir(getRootPath()).filePath(QStringLiteral("activityZone_icon.") + extension));
    }
    if (activityURL)
        *activityURL = address.toString();
}

// The file name is fixed and only the extension comes from the address: "/img/a.png?v=2" is saved
// as "activityZone_icon.png", since the query is not part of the path. A replacement gets a name
// of its own and leaves the normal icon in place.
void ActivityZoneController::fetchIconImage(const QString& iconUrl, bool isReplace)
{
    const QUrl url(iconUrl);
    const QString extension = QFileInfo(url.path()).suffix();
    const QString name = isReplace ? QStringLiteral("activityZone_reicon") : QStringLiteral("activityZone_icon");
    const QString destination = QDir(getRootPath()).filePath(name + QLatin1Char('.') + extension);
    const QString temporary = destination + QStringLiteral(".download");
    // Resuming is switched on below, and the temporary name does not depend on the picture: a
    // leftover part could otherwise be continued with data of another icon.
    QFile::remove(temporary);
    // Both kinds of icon share this request, so starting one cancels the other if it is still
    // loading.
    if (m_iconRequest)
        m_iconRequest->clearDelegatesAndCancel();
    m_iconRequest = NimbHTTPRequest::requestWithURL(url);
    m_iconRequest->setDelegate(this);
    m_iconRequest->setAllowResumeForFileDownloads(true);
    m_iconRequest->setTemporaryFileDownloadPath(temporary);
    m_iconRequest->setDownloadDestinationPath(destination);
    m_iconRequest->startAsynchronous();
}

void ActivityZoneController::didGetIconImage(NimbHTTPRequest& request)
{
    const QString path = request.downloadDestinationPath();
    // A finished download need not be a picture, for instance when an error page was sent; such a
    // file is removed so that it is not kept as the icon.
    if (QImage(path).isNull())
        QFile::remove(path);
}
