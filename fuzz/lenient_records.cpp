// List answers of the older web API through the lenient reader, then the
// records built into videos.
#include "Class/Utility/JsonDataAnalyser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    int count = 0;
    for (bool videoDataOnly : {true, false}) {
        const QVariant records = JsonDataAnalyser::analyse(text, &count, videoDataOnly);
        if (!records.isValid())
            continue;
        for (bool forSearch : {false, true}) {
            BasicVideoList videos;
            JsonDataAnalyser::parseJsonDataToVideos(records, 0xFFFFFFFFu, forSearch, videos, 1, forSearch);
        }
        for (const QVariant& record : records.toList())
            (void)JsonDataAnalyser::makeupVideoDic(record, 0xFFFFFFFFu, true);
    }
    return 0;
}
