#include "support/RepeatedReferenceList.h"


#include <vector>

namespace testing_support {

QByteArray repeatedReferenceList(quint32 count, int levels)
{
    const auto bigEndian = [](quint64 value, int size) {
        QByteArray bytes(size, '\0');
        for (int i = size - 1; i >= 0; --i, value >>= 8)
            bytes[i] = char(value & 0xFF);
        return bytes;
    };
    QByteArray data = "bplist00";
    std::vector<quint64> offsets;
    for (int level = 0; level < levels; ++level) {
        offsets.push_back(quint64(data.size()));
        data += char(0xAF); // an array whose length follows as a 4-byte integer
        data += char(0x12);
        data += bigEndian(count, 4);
        data += QByteArray(qsizetype(count), char(level + 1)); // one-byte references to the next object
    }
    offsets.push_back(quint64(data.size()));
    data += char(0xD0); // the empty dictionary
    const quint64 table = quint64(data.size());
    for (const quint64 offset : offsets)
        data += bigEndian(offset, 4);
    data += QByteArray(6, '\0');
    data += char(4); // offset size
    data += char(1); // reference size
    data += bigEndian(offsets.size(), 8);
    data += bigEndian(0, 8); // the top object
    data += bigEndian(table, 8);
    return data;
}

} // namespace testing_support
