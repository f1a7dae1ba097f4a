/*
 * Converts home page data between live record objects and property lists, and reads and writes
 * those lists in three separate files. On the way out, getArrayVideoTransformInfo reduces each
 * record to a small map, and a save method writes the finished value to its file. On the way in,
 * recordsFromStoredList asks the record factory for an object of the stored type and fills it from
 * the stored map. Focus videos use this pair directly, channel data applies it once per channel,
 * and channel titles are stored as they come. No state is kept between calls.
 */
#include "Class/Utility/BasicVideoArchiveUtility.h"

#include "Class/Model/VideoClasses/VideoRecordFactory.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/PropertyList.h"

#include <QDir>

namespace {

// These two keys are part of the file format: changing either text makes entries already on disk
// unreadable to recordsFromStoredList.
const QString kVideoInfoKey = QStringLiteral("videoInfoKey");
const QString kVideoTypeKey = QStringLiteral("videoTypeKey");

bool writePlist(const QString& path, const QVariant& value)
{
    return platform::plist::writeFile(path, value);
}

} // namespace

QString BasicVideoArchiveUtility::GetDocumentPath() const
{
    return platform::folders::documents();
}

QString BasicVideoArchiveUtility::getFocusVideoPlist() const
{
    return QDir(GetDocumentPath()).filePath(QStringLiteral("focusVideoPath.plist"));
}

QString BasicVideoArchiveUtility::getChannelTitlePlist() const
{
    return QDir(GetDocumentPath()).filePath(QStringLiteral("channelTitleSavePath.plist"));
}

QString BasicVideoArchiveUtility::getChannelDataPlist() const
{
    return QDir(GetDocumentPath()).filePath(QStringLiteral("channelDataSavePath.plist"));
}

bool BasicVideoArchiveUtility::saveFocusVideosInfoToDisk(const QVariantList& records) const
{
    return writePlist(getFocusVideoPlist(), records);
}

bool BasicVideoArchiveUtility::saveChannelDataInfoToDisk(const QVariantMap& data) const
{
    return writePlist(getChannelDataPlist(), data);
}

bool BasicVideoArchiveUtility::saveChannelTitleInfoToDisk(const QVariantList& titles) const
{
    return writePlist(getChannelTitlePlist(), titles);
}

QVariantList BasicVideoArchiveUtility::getArrayVideoTransformInfo(const BasicVideoList& videos)
{
    QVariantList stored;
    for (const BasicVideoPtr& video : videos) {
        // Null records are left out rather than stored as gaps, so three records with a null in
        // the middle give two entries and later ones move up.
        if (!video)
            continue;
        stored.append(QVariantMap{{kVideoInfoKey, video->getVideoInfo()}, {kVideoTypeKey, video->videoType}});
    }
    return stored;
}

bool BasicVideoArchiveUtility::archiveFocusVideos(const BasicVideoList& videos) const
{
    return saveFocusVideosInfoToDisk(getArrayVideoTransformInfo(videos));
}

BasicVideoList BasicVideoArchiveUtility::recordsFromStoredList(const QVariant& stored)
{
    BasicVideoList videos;
    for (const QVariant& element : stored.toList()) {
        // An element that is not a dictionary is skipped, so one odd entry does not cost the rest
        // of the list.
        if (!Shortcuts::isDictionary(element))
            continue;
        const QVariantMap entry = element.toMap();
        // The type must be read first, because it decides which class is created; the information
        // is then set on that object.
        BasicVideoPtr video = createBasicVideoAccordingToVideoType(int(Shortcuts::integerForKey(entry, kVideoTypeKey)));
        video->setVideoInfo(Shortcuts::dictionaryForKey(entry, kVideoInfoKey));
        videos.append(video);
    }
    return videos;
}

BasicVideoList BasicVideoArchiveUtility::unArchiveFocusVideos() const
{
    // A failed read becomes an invalid QVariant, whose toList is empty, so the caller cannot tell
    // a missing file from an empty list here.
    return recordsFromStoredList(platform::plist::readFile(getFocusVideoPlist()).value_or(QVariant()));
}

bool BasicVideoArchiveUtility::archiveChannelTitles(const QVariantList& titles) const
{
    return saveChannelTitleInfoToDisk(titles);
}

std::optional<QVariantList> BasicVideoArchiveUtility::unArchiveChannelTitles() const
{
    const auto stored = platform::plist::readFile(getChannelTitlePlist());
    // Kept apart from an empty list, so the caller can tell that nothing was read from titles that
    // were stored empty.
    if (!stored)
        return std::nullopt;
    return stored->toList();
}

bool BasicVideoArchiveUtility::archiveChannelVideoData(const ChannelVideoData& data) const
{
    QVariantMap stored;
    // A channel without videos still gets its key with an empty list, so it is present again after
    // reading.
    for (auto it = data.cbegin(); it != data.cend(); ++it)
        stored.insert(it.key(), getArrayVideoTransformInfo(it.value()));
    return saveChannelDataInfoToDisk(stored);
}

std::optional<BasicVideoArchiveUtility::ChannelVideoData> BasicVideoArchiveUtility::unArchiveChannelVideoData() const
{
    const auto stored = platform::plist::readFile(getChannelDataPlist());
    if (!stored)
        return std::nullopt;
    ChannelVideoData data;
    const QVariantMap map = stored->toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        data.insert(it.key(), recordsFromStoredList(it.value()));
    return data;
}

BasicVideoPtr BasicVideoArchiveUtility::createBasicVideoAccordingToVideoType(int videoType)
{
    // Types 16 (TV series of the animation category) and 100 (self-produced
    // programmes) come back as their own classes, not as plain records.
    return VideoRecordFactory::createBasicVideoAccordingToVideoType(videoType);
}
