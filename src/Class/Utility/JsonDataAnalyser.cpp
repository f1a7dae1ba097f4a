/*
 * Decodes list answers of several shapes by looking at the first characters of the text. Shapes
 * without a count are wrapped as text under a "data" key, because the decoder used here yields
 * dictionaries, and the value of that key is handed back. The unquoted count form is first cut
 * down to its records, while the quoted one is decoded whole. The record operations at the end
 * pass straight on to VideoRecordFactory.
 */
#include "Class/Utility/JsonDataAnalyser.h"

#include "Class/Model/VideoClasses/VideoRecordFactory.h"
#include "modules/Utility/Classes/JSONObject/JSONText.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

namespace {

const QString kDataOpen = QStringLiteral("{\"data\":");
const QString kDataClose = QStringLiteral("}");
const QString kDataArrayOpen = QStringLiteral("{\"data\":[");
const QString kDataArrayClose = QStringLiteral("]}");

QVariant decodedData(const QString& wrapped)
{
    const auto dictionary = JSON::JSONDictionary(wrapped);
    return dictionary ? dictionary->value(QStringLiteral("data")) : QVariant();
}

} // namespace

QVariant JsonDataAnalyser::analyse(const QString& input, int* resultCount, bool videoDataOnly)
{
    QString text = input;
    text.remove(QStringLiteral("\r\n"));
    text.remove(QLatin1Char('\n'));
    // Two characters can hold no more than "{}" or "[]", so empty answers end here and leave
    // resultCount untouched.
    if (text.size() <= 2)
        return {};

    if (text.startsWith(QLatin1Char('[')))
        return decodedData(kDataOpen + text + kDataClose);

    if (text.startsWith(QLatin1String("{c:"))) {
        // Unquoted keys: "{c:<count>,r:<records>}".
        if (resultCount) {
            // In "{c:12,r:[...]}" the comma is at 5, so mid(3, 2) gives "12". Without a comma the
            // caller's count keeps its old value.
            const qsizetype comma = text.indexOf(QLatin1Char(','));
            if (comma >= 0)
                *resultCount = int(Shortcuts::integerValue(text.mid(3, comma - 3)));
        }
        const qsizetype r = text.indexOf(QLatin1String("r:"));
        if (r < 0)
            return {};
        const qsizetype from = r + 2;
        // Drops the outer closing brace. The lower bound of 0 matters for cut-off text, since
        // mid() takes a negative length as "to the end".
        const qsizetype length = qMax<qsizetype>(0, text.size() - from - kDataClose.size());
        return decodedData(kDataOpen + text.mid(from, length) + kDataClose);
    }

    // Matches only when "c" is the first key; an object that has it later is treated as a single
    // bare record below.
    if (text.size() >= 4 && text.startsWith(QLatin1String("{\"c\""))) {
        const auto dictionary = JSON::JSONDictionary(text);
        if (!dictionary)
            return {};
        if (resultCount && dictionary->contains(QStringLiteral("c")))
            *resultCount = int(Shortcuts::integerForKey(*dictionary, QStringLiteral("c")));
        if (videoDataOnly)
            return dictionary->contains(QStringLiteral("r")) ? dictionary->value(QStringLiteral("r"))
                                                             : dictionary->value(QStringLiteral("details"));
        // With "r" absent, "st" moves to index 0, so a position alone does not tell which part it
        // is.
        QVariantList parts;
        for (const char* key : {"r", "st"})
            if (dictionary->contains(QLatin1String(key)))
                parts.append(dictionary->value(QLatin1String(key)));
        return parts;
    }

    // A bare object becomes a list of one, so callers can walk it like the array form.
    if (text.startsWith(QLatin1Char('{')))
        return decodedData(kDataArrayOpen + text + kDataArrayClose);

    return decodedData(text);
}

bool JsonDataAnalyser::isSeriesMovie(const QVariantMap& record)
{
    return VideoRecordFactory::isSeriesMovie(record);
}

bool JsonDataAnalyser::parseJsonDataToVideos(const QVariant& records, quint32 videoInfoFilter, bool forSearch,
                                             BasicVideoList& resultArray, int cateGoryId, bool genericSearch)
{
    return VideoRecordFactory::parseJsonDataToVideos(records, videoInfoFilter, forSearch, resultArray, cateGoryId,
                                                     genericSearch);
}

std::optional<QVariantMap> JsonDataAnalyser::makeupVideoDic(const QVariant& record, quint32 videoInfoFilter,
                                                            bool genericInterface)
{
    return VideoRecordFactory::makeupVideoDic(record, videoInfoFilter, genericInterface);
}
