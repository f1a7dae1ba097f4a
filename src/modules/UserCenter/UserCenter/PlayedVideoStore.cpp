/*
 * Keeps the playback positions of albums in one property list, keyed by album id, with a bounded
 * number of albums. An album is stored in one of two layouts: the tablet one, a list that starts
 * with a date and has the newest record next, or the phone one, a dictionary with a date and a
 * list whose newest record is last. Each save reads the file, changes the map in memory and writes
 * it back under one lock. Tablet saves first turn phone entries into lists and go through
 * PlayedTabletPage; phone saves edit their dictionary directly. Reads accept both layouts.
 */
#include "modules/UserCenter/UserCenter/PlayedVideoStore.h"
#include "modules/UserCenter/Logging.h"

#include "modules/UserCenter/UserCenter/UserCenterFiles.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Scheduler.h"

#include <QDir>
#include <QHash>

#include <algorithm>
#include <deque>
#include <functional>
#include <unordered_map>
#include <vector>

namespace {

// The date and list keys belong to the phone layout alone; the video id key below is the same in
// the records of both layouts.
const QString kPlayedCreateDate = QStringLiteral("Create_Date");
const QString kPlayedHistoryList = QStringLiteral("History_List");
const QString kPlayedVid = QStringLiteral("video playId");

bool playedIsDate(const QVariant& value)
{
    return value.typeId() == QMetaType::QDateTime;
}

QDateTime playedNow()
{
    return platform::Scheduler::shared().currentDate().toUTC();
}

// When a position of the album was stored last, either layout; none reads as oldest.
QDateTime playedAlbumDate(const QVariant& entry)
{
    // A tablet list whose first element is not a date has an invalid date, so it is the first to
    // go when room is needed.
    if (Shortcuts::isArray(entry)) {
        const QVariantList list = entry.toList();
        return !list.isEmpty() && playedIsDate(list.first()) ? list.first().toDateTime() : QDateTime();
    }
    if (Shortcuts::isDictionary(entry))
        return Shortcuts::dateForKey(entry.toMap(), kPlayedCreateDate);
    return {};
}

// Removes the album stored longest ago, scanning in key order; dates less
// than `tolerance` seconds apart count as equal and the first one stays the
// candidate. `dateOf` answers an album's date (default: the one stored).
QString playedRemoveOldestAlbum(QVariantMap& file, double tolerance,
                                const std::function<QDateTime(const QString&, const QVariant&)>& dateOf = {})
{
    QString oldestKey;
    QDateTime oldest;
    bool found = false;
    // Keys are compared as text, so album "10" is looked at before album "9"; among equal dates
    // this decides which one goes.
    for (auto it = file.cbegin(); it != file.cend(); ++it) {
        const QDateTime date = dateOf ? dateOf(it.key(), it.value()) : playedAlbumDate(it.value());
        bool older = !found;
        // Once an undated album is the candidate, nothing replaces it. Otherwise an undated album
        // wins, or one older by more than the tolerance: with 1.0 and a candidate at 10:00:05.0, a
        // date of 10:00:04.5 (500 ms) changes nothing, while 10:00:03.0 (2000 ms) takes over.
        if (found && oldest.isValid())
            older = !date.isValid() || date.msecsTo(oldest) > qint64(tolerance * 1000);
        if (older) {
            oldestKey = it.key();
            oldest = date;
            found = true;
        }
    }
    if (found)
        file.remove(oldestKey);
    // Null when the file held no album; callers that track albums elsewhere use the key to forget
    // the one removed.
    return oldestKey;
}

// One dictionary is enough to call for a conversion. Tablet saves must ask this first, since
// PlayedTabletPage::insert() throws away whatever stands under its album that is not a list.
bool playedHoldsPhoneEntries(const QVariantMap& file)
{
    for (const QVariant& entry : file)
        if (Shortcuts::isDictionary(entry))
            return true;
    return false;
}

// The date goes first if there is one, then the records in their stored order. Only the two keys
// spelled differently are renamed; their values stay as they are, so an order stored as text
// remains text.
QVariantList playedConvertPhoneEntry(const QVariantMap& entry)
{
    QVariantList album;
    if (entry.contains(kPlayedCreateDate))
        album << entry.value(kPlayedCreateDate);
    for (const QVariant& value : Shortcuts::arrayForKey(entry, kPlayedHistoryList)) {
        QVariantMap record = value.toMap();
        if (record.contains(QStringLiteral("PlayOrder")))
            record.insert(QStringLiteral("playOrder"), record.take(QStringLiteral("PlayOrder")));
        if (record.contains(QStringLiteral("VideoTitle")))
            record.insert(QStringLiteral("videoTitle"), record.take(QStringLiteral("VideoTitle")));
        album << record;
    }
    return album;
}

// The records of a tablet entry (a phone entry converted first), dictionaries only.
std::optional<QVariantList> playedTabletRecords(const QVariant& entry)
{
    QVariantList album;
    if (Shortcuts::isArray(entry))
        album = entry.toList();
    else if (Shortcuts::isDictionary(entry))
        album = playedConvertPhoneEntry(entry.toMap());
    else
        return std::nullopt;
    QVariantList records;
    // The leading date is dropped here too, as it is not a dictionary. A list with only a date
    // therefore gives an empty result, not none.
    for (qsizetype i = 0; i < album.size(); ++i)
        if (Shortcuts::isDictionary(album.at(i)))
            records << album.at(i);
    return records;
}

// The order is passed apart from the item because callers differ: savePositions() raises it to at
// least 1, saveItemWithTitle() stores it unchanged.
QVariantMap playedTabletRecord(const VideoContinuePlayItem& item, int order, bool withTitle)
{
    QVariantMap record{{QStringLiteral("videoPlayTimeLength"), double(item.playTime)},
                       {QStringLiteral("videoQuality"), qlonglong(item.playVideoQuality)},
                       {QStringLiteral("playOrder"), qlonglong(order)},
                       {QStringLiteral("video play ended"), item.isPlayEnd},
                       {kPlayedVid, qlonglong(item.playId)}};
    if (withTitle && !item.videoTitle.isNull())
        record.insert(QStringLiteral("videoTitle"), item.videoTitle);
    return record;
}

qint64 playedVidOf(const QVariant& element)
{
    return Shortcuts::integerForKey(element.toMap(), kPlayedVid);
}

// Tells a record without the id key from one whose id is 0, so that storing video 0 does not
// remove a record that has no id.
bool playedHasVid(const QVariant& element)
{
    return Shortcuts::isDictionary(element) && element.toMap().contains(kPlayedVid);
}

// Tablet records of a page stored into the file as one store after another
// would (album date now, the video's earlier record gone, the new one
// first), in time linear in the page: an album's new records are collected
// apart from its old ones and the list is built once at the end.
class PlayedTabletPage {
public:
    // `file` holds no phone entries.
    explicit PlayedTabletPage(QVariantMap& file) : m_file(file) {}

    // The first touch of an album loads its stored list and later ones reuse it. The file holds
    // only a placeholder for the album from then on, so it must not be written before finish().
    void insert(int aid, const QVariantMap& record, qint64 vid)
    {
        const QString key = QString::number(aid);
        auto album = m_albums.find(key);
        if (album == m_albums.end()) {
            Album fresh;
            if (Shortcuts::isArray(m_file.value(key))) {
                fresh.old = m_file.value(key).toList();
                if (!fresh.old.isEmpty() && playedIsDate(fresh.old.first()))
                    fresh.old.removeFirst();
                // Positions are queued in ascending order, so the front of a video's queue is its
                // first remaining record. Duplicates stay queued, because one store removes one
                // record only.
                for (qsizetype i = 0; i < fresh.old.size(); ++i)
                    if (playedHasVid(fresh.old.at(i)))
                        fresh.oldByVid[playedVidOf(fresh.old.at(i))].push_back(i);
                fresh.removed.assign(size_t(fresh.old.size()), false);
            } else {
                // Whatever else stood under the key goes before the count, so that replacing it
                // does not push out another album.
                m_file.remove(key);
                if (m_file.size() >= PlayedVideoStore::kMaxAlbums) {
                    // Albums touched earlier in this page have only a placeholder in the file;
                    // their date has to come from m_albums, or they would look undated and be
                    // removed first.
                    const QString gone = playedRemoveOldestAlbum(m_file, 0, [this](const QString& k, const QVariant& v) {
                        const auto it = m_albums.constFind(k);
                        return it != m_albums.constEnd() ? it->date : playedAlbumDate(v);
                    });
                    // Without this, finish() would write the removed album back and the file would
                    // exceed its limit.
                    m_albums.remove(gone);
                }
            }
            m_file.insert(key, QVariant()); // in its place among the albums until finish()
            album = m_albums.insert(key, std::move(fresh));
        }
        // Set on every insert, so an album touched early in a long page counts as recent as its
        // last record when room is made for another.
        album->date = playedNow();
        // The first record of the video in the list goes: a new one of this
        // page (the latest, standing first), else the first old one.
        if (const auto live = album->freshByVid.find(vid); live != album->freshByVid.end()) {
            album->freshLive[live->second] = false;
        } else if (auto old = album->oldByVid.find(vid); old != album->oldByVid.end() && !old->second.empty()) {
            // Old records are only marked, which keeps the queued positions valid until the list
            // is built.
            album->removed[size_t(old->second.front())] = true;
            old->second.pop_front();
        }
        album->freshByVid[vid] = album->fresh.size();
        album->fresh.push_back(record);
        album->freshLive.push_back(true);
    }

    // Writes every album touched into the file.
    void finish()
    {
        for (auto it = m_albums.begin(); it != m_albums.end(); ++it) {
            const Album& album = it.value();
            QVariantList list;
            list.reserve(qsizetype(album.fresh.size()) + album.old.size() + 1);
            list << album.date;
            // Backwards, so the latest record comes first. Storing videos 1, 2, 1 leaves the first
            // record dead and gives the date, the second record of 1, then 2, then the old records
            // not removed.
            for (size_t i = album.fresh.size(); i-- > 0;)
                if (album.freshLive[i])
                    list << album.fresh[i];
            for (qsizetype i = 0; i < album.old.size(); ++i)
                if (!album.removed[size_t(i)])
                    list << album.old.at(i);
            m_file.insert(it.key(), list);
        }
        m_albums.clear();
    }

private:
    // One touched album. The fresh vectors run in parallel, as do old and removed; the two maps
    // hold indexes into them, so nothing may be erased from either list before finish().
    struct Album {
        QDateTime date;
        std::vector<QVariantMap> fresh; // in the page's order
        std::vector<bool> freshLive;
        std::unordered_map<qint64, size_t> freshByVid; // the live new record of a video
        QVariantList old;                              // the stored records, date left out
        std::vector<bool> removed;
        std::unordered_map<qint64, std::deque<qsizetype>> oldByVid;
    };
    // The caller's map, changed in place; it must outlive the page.
    QVariantMap& m_file;
    QHash<QString, Album> m_albums;
};

} // namespace

QString PlayedVideoStore::path()
{
    return QDir(UserCenterFiles::documentsFolder()).filePath(QStringLiteral("PlayedVideo.plist"));
}

// The caller must hold m_lock. No value, or one that is not a dictionary, reads as a file without
// albums.
QVariantMap PlayedVideoStore::readLocked() const
{
    const std::optional<QVariant> value = platform::plist::readFile(path());
    return value && Shortcuts::isDictionary(*value) ? value->toMap() : QVariantMap();
}

// The caller holds m_lock from the read to this write, otherwise another save in between would be
// lost. Nothing is returned, so callers cannot tell whether the write succeeded.
void PlayedVideoStore::writeLocked(const QVariantMap& file)
{
    platform::plist::writeFileOrWarn(lcUserCenter(), path(), file);
}

// Lists pass through untouched, and entries that are neither list nor dictionary are left out.
QVariantMap PlayedVideoStore::convertPlayedVideosToPad(const QVariantMap& file)
{
    QVariantMap out;
    for (auto it = file.cbegin(); it != file.cend(); ++it) {
        if (Shortcuts::isDictionary(it.value()))
            out.insert(it.key(), playedConvertPhoneEntry(it.value().toMap()));
        else if (Shortcuts::isArray(it.value()))
            out.insert(it.key(), it.value());
    }
    return out;
}

void PlayedVideoStore::insertTabletRecord(QVariantMap& file, int aid, const QVariantMap& record, int vid)
{
    if (playedHoldsPhoneEntries(file))
        file = convertPlayedVideosToPad(file);
    PlayedTabletPage page(file);
    page.insert(aid, record, vid);
    page.finish();
}

void PlayedVideoStore::savePosition(int aid, int playOrder, float seconds, int quality, bool ended, int vid)
{
    VideoContinuePlayItem item;
    item.playId = vid;
    item.playOrder = playOrder;
    item.playTime = seconds;
    item.playVideoQuality = quality;
    item.isPlayEnd = ended;
    savePositions({{aid, item}});
}

void PlayedVideoStore::savePositions(const QList<AlbumPosition>& positions)
{
    // Checked before locking, so a call with no usable album id neither reads nor rewrites the
    // file.
    const bool any = std::any_of(positions.begin(), positions.end(), [](const auto& p) { return p.aid >= 1; });
    if (!any)
        return;
    // One read and one write of the file for all of them, whatever their number.
    std::lock_guard lock(m_lock);
    QVariantMap file = readLocked();
    if (playedHoldsPhoneEntries(file))
        file = convertPlayedVideosToPad(file);
    PlayedTabletPage page(file);
    for (const AlbumPosition& position : positions) {
        const VideoContinuePlayItem& item = position.item;
        // Positions without an album id of 1 or more are skipped one by one. Titles are not stored
        // on this path, and an order below 1 is stored as 1.
        if (position.aid >= 1)
            page.insert(position.aid, playedTabletRecord(item, item.playOrder < 1 ? 1 : item.playOrder, false),
                        item.playId);
    }
    page.finish();
    writeLocked(file);
}

void PlayedVideoStore::saveItemWithTitle(int aid, const VideoContinuePlayItem& item)
{
    if (aid <= 0)
        return;
    const QVariantMap record = playedTabletRecord(item, item.playOrder, true);
    std::lock_guard lock(m_lock);
    QVariantMap file = readLocked();
    // With no albums there is nothing to convert, replace or push out, so the list of date and
    // record is written directly.
    if (file.isEmpty()) {
        writeLocked({{QString::number(aid), QVariantList{playedNow(), record}}});
        return;
    }
    insertTabletRecord(file, aid, record, item.playId);
    writeLocked(file);
}

void PlayedVideoStore::savePhonePosition(int aid, const VideoContinuePlayItem& item)
{
    savePhonePositions({{aid, item}});
}

void PlayedVideoStore::savePhonePositions(const QList<AlbumPosition>& positions)
{
    if (positions.isEmpty())
        return;
    std::lock_guard lock(m_lock);
    QVariantMap file = readLocked();
    for (const AlbumPosition& position : positions)
        insertPhoneRecord(file, position.aid, position.item);
    writeLocked(file);
}

// Works on the map only; savePhonePositions() holds the lock and does the reading and writing,
// once for all positions.
void PlayedVideoStore::insertPhoneRecord(QVariantMap& file, int aid, const VideoContinuePlayItem& item)
{
    const QString key = QString::number(aid);
    QVariantMap entry;
    QVariantList list;
    if (Shortcuts::isDictionary(file.value(key))) {
        // The stored dictionary is reused, so keys other than the date and the list survive the
        // update.
        entry = file.value(key).toMap();
        list = Shortcuts::arrayForKey(entry, kPlayedHistoryList);
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (Shortcuts::integerForKey(list.at(i).toMap(), kPlayedVid) == item.playId) {
                list.removeAt(i);
                break;
            }
        }
    } else {
        // An entry that is not a dictionary, a tablet list included, is replaced by a new one. It
        // is removed before the count so that it does not cost another album its place.
        file.remove(key);
        if (file.size() >= kMaxAlbums)
            playedRemoveOldestAlbum(file, 1.0);
    }
    entry.insert(kPlayedCreateDate, playedNow());
    QVariantMap record{{kPlayedVid, qlonglong(item.playId)},
                       {QStringLiteral("videoPlayTimeLength"), double(item.playTime)},
                       {QStringLiteral("videoQuality"), qlonglong(item.playVideoQuality)},
                       {QStringLiteral("video play ended"), item.isPlayEnd},
                       {QStringLiteral("PlayOrder"), QString::number(item.playOrder)}};
    if (!item.videoTitle.isNull())
        record.insert(QStringLiteral("VideoTitle"), item.videoTitle);
    // Appended last, unlike the tablet layout, where the newest record follows the date.
    list << record;
    entry.insert(kPlayedHistoryList, list);
    file.insert(key, entry);
}

// None both for an album that is not stored and for one without records, so a returned list has at
// least one record.
std::optional<QVariantList> PlayedVideoStore::positionRecords(int aid) const
{
    std::lock_guard lock(m_lock);
    const QVariantMap file = readLocked();
    const auto records = playedTabletRecords(file.value(QString::number(aid)));
    if (!records || records->isEmpty())
        return std::nullopt;
    return records;
}

// An id of 0 stands for no video and is never looked up. The lock is taken inside positions(); if
// a video occurs twice, the first record in list order is returned.
std::optional<VideoContinuePlayItem> PlayedVideoStore::position(int aid, int vid) const
{
    if (vid == 0)
        return std::nullopt;
    const auto records = positions(aid);
    if (!records)
        return std::nullopt;
    for (const VideoContinuePlayItem& item : *records)
        if (item.playId == vid)
            return item;
    return std::nullopt;
}

std::optional<QList<VideoContinuePlayItem>> PlayedVideoStore::positions(int aid) const
{
    std::lock_guard lock(m_lock);
    const QVariant entry = readLocked().value(QString::number(aid));
    // A phone entry with an empty list counts as not stored, while a tablet list with only its
    // date gives an empty list of items.
    if (Shortcuts::isDictionary(entry) && Shortcuts::arrayForKey(entry.toMap(), kPlayedHistoryList).isEmpty())
        return std::nullopt;
    const auto records = playedTabletRecords(entry);
    if (!records)
        return std::nullopt;
    QList<VideoContinuePlayItem> items;
    for (const QVariant& record : *records)
        items << VideoContinuePlayItem::initWithLocalRecordingInfo(record);
    return items;
}
