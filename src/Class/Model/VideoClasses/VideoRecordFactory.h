#pragma once
// Making basic video records from the dictionaries of the older answers: the
// class of each category, the keys a caller keeps, and the rebuilding of a
// stored record by its stored category.
#include "Class/Model/VideoClasses/BasicVideo.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace VideoRecordFactory {

// Key i of the field filter: bit i of a key mask keeps this key.
QString filterKey(int bit, bool generic);

// Whether a film record really is a multi-part series: YES for an empty
// record, NO without "tipNum", else YES unless "tipNum" is "" or "1/1".
bool isSeriesMovie(const QVariantMap& record);

// A new record of the class of category k for the record dictionary: 1
// film, 2 TV, 6 self-produced, 7 variety, 8 news reel, 16 film or TV by its
// "tipNum", 9001 user video, anything else OtherVideo.
BasicVideoPtr recordForCategory(int category, const QVariantMap& record);

// Appends one record per dictionary of `records` to `result`, of the class of
// `category` (-1: each record's own "cid", or "categoryId" when not
// generic), holding only the keys of `mask` (0 keeps every key). Answers NO
// after processing a list, YES (refusal) when `records` is not a list.
bool parseJsonDataToVideos(const QVariant& records, quint32 mask, bool forSearch, BasicVideoList& result,
                           int category, bool generic);

// The kept keys of a record dictionary; nothing for a missing record.
std::optional<QVariantMap> makeupVideoDic(const QVariant& record, quint32 mask, bool generic);

// An empty record of the class of a stored category: 1 MovieVideo, 2 and 16
// TVVideo, 6 and 100 OriginalVideo, 7 VarietyChinaVideo, 8 NewseelVideo, 9001
// BlogVideo, anything else BasicVideo.
BasicVideoPtr createBasicVideoAccordingToVideoType(int videoType);

} // namespace VideoRecordFactory
