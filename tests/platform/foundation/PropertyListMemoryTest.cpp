// What checking a peer's binary list costs in memory: bounded by what the
// caller allows, not by the object count the list claims.
#include "platform/foundation/PropertyList.h"

#include <QFile>

#include <gtest/gtest.h>

namespace plist = platform::plist;

namespace {

// A line of /proc/self/status in KiB ("VmHWM", "VmRSS"); -1 when unreadable.
qint64 propertyListMemoryStatus(const QByteArray& name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Starts the process's peak resident size again from what it holds now.
bool propertyListResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// A binary list of `bytes` bytes whose table claims one object per byte of
// it (one-byte offsets, all to the same object), the top being an array
// that holds itself: refused, and small as a peer's frame can be.
QByteArray propertyListClaimingEveryByte(qsizetype bytes)
{
    QByteArray data = "bplist00";
    data += char(0xA1); // an array of one item
    data += char(0x00); // which is object 0, the array itself
    const quint64 table = quint64(data.size());
    const quint64 objects = quint64(bytes) - table - 32;
    data += QByteArray(qsizetype(objects), char(8)); // every object at offset 8
    QByteArray trailer(32, '\0');
    trailer[6] = 1; // offset size
    trailer[7] = 1; // reference size
    for (int i = 0; i < 8; ++i) {
        trailer[8 + i] = char((objects >> (56 - 8 * i)) & 0xFF);
        trailer[24 + i] = char((table >> (56 - 8 * i)) & 0xFF);
    }
    return data + trailer;
}

} // namespace

TEST(PropertyListMemory, AFrameClaimingMillionsOfObjectsIsRefusedWithoutMemoryForEach)
{
    // 16 MiB, a peer's largest frame, claims nearly 17 million objects.
    const QByteArray frame = propertyListClaimingEveryByte(16 * 1024 * 1024);
    const qint64 before = propertyListMemoryStatus("VmRSS");
    if (before < 0 || !propertyListResetPeak())
        GTEST_SKIP() << "the process's peak resident size cannot be read or reset here";

    EXPECT_FALSE(plist::parseList(frame, 10000).has_value());

    // Eight bytes an object would be 128 MiB; what the check takes is
    // bounded by the budget of values, here 640,000 at the most.
    const qint64 grownKiB = propertyListMemoryStatus("VmHWM") - before;
    EXPECT_LT(grownKiB, 32 * 1024);
}
