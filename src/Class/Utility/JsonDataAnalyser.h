#pragma once
// The lenient reader of the older mobile web API's list answers. Those
// answers share no envelope: a bare array, a bare object, an object with a
// count "c" and the records "r", or an object whose keys are not even quoted
// ("{c:12,r:[...]}"). The text operations turn any of them into the decoded
// records (normally a list of dictionaries), the record operations turn
// record dictionaries into basic video records of their category's class.
// Class operations only; no state.
#include "Class/Model/VideoClasses/BasicVideo.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

class JsonDataAnalyser {
public:
    JsonDataAnalyser() = delete;

    static QVariant analyse(const QString& text) { return analyse(text, nullptr); }
    static QVariant analyse(const QString& text, int* resultCount) { return analyse(text, resultCount, true); }
    // The decoded records; nothing when the text cannot be decoded. The count
    // of an answer that carries one is stored through `resultCount`. With
    // `videoDataOnly` NO, the quoted count form answers [r, st] (each when
    // present) instead of "r" (or "details").
    static QVariant analyse(const QString& text, int* resultCount, bool videoDataOnly);

    static bool isSeriesMovie(const QVariantMap& record);
    // NO after processing a list, YES when `records` is no list.
    static bool parseJsonDataToVideos(const QVariant& records, quint32 videoInfoFilter, bool forSearch,
                                      BasicVideoList& resultArray, int cateGoryId, bool genericSearch);
    static std::optional<QVariantMap> makeupVideoDic(const QVariant& record, quint32 videoInfoFilter,
                                                     bool genericInterface);
};
