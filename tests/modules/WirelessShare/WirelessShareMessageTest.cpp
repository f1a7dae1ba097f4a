// The wire of the wireless share: envelope, video keys, sizes and the checks
// on what a peer sends.
#include "modules/WirelessShare/WirelessShare/WirelessShareMessage.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace msg = WirelessShareMessage;

TEST(WirelessShareMessageTest, TheTypeIsFourLittleEndianBytesAndOnlyKnownTypesAreRead)
{
    // 99 is 0x63, lowest byte first. The literal is split because a and b are hex digits that the
    // last escape would swallow, and the length 6 is given because a plain C string would end at
    // the first zero byte.
    EXPECT_EQ(msg::make(99, "ab"), QByteArray("\x63\x00\x00\x00" "ab", 6));
    for (qint32 type : {0, 1, 2, 3, 4, 5, 6, 7, 99}) {
        const auto m = msg::read(msg::make(type, "x"));
        ASSERT_TRUE(m) << type;
        EXPECT_EQ(m->type, type);
        EXPECT_EQ(m->payload, "x");
    }
    // 8 and 98 lie just inside the gap between the known types 7 and 99, so a plain check from 0
    // to 99 would fail here.
    for (qint32 type : {8, 98, 100, -1, -99})
        EXPECT_FALSE(msg::read(msg::make(type))) << type;
    EXPECT_FALSE(msg::read(QByteArray("\x01\x00\x00", 3)));
}

TEST(WirelessShareMessageTest, TheVideoKeyFollowsTheDefinition)
{
    const QString base = u"http://h/yule"_s;
    const QVariantMap ids{{u"video aid"_s, u"7"_s}, {u"video playId"_s, u"70"_s}, {u"downloadUrl"_s, u"http://h/70.mp4"_s}};
    struct Case {
        QVariant quality;
        QString key;
    };
    // Quality 2 asks for type=1 and quality 1 for type=21; a missing quality, 0 and 4 keep the
    // entry's own downloadUrl as key.
    const QString type1 = u"http://h/yule/client/tv/downloadUrl.action?subjectId=7&playId=70&type=1"_s;
    const QString type21 = u"http://h/yule/client/tv/downloadUrl.action?subjectId=7&playId=70&type=21"_s;
    for (const Case& c : {Case{QVariant(), u"http://h/70.mp4"_s}, Case{0, u"http://h/70.mp4"_s},
                          Case{4, u"http://h/70.mp4"_s}, Case{2, type1}, Case{1, type21}}) {
        QVariantMap entry = ids;
        if (c.quality.isValid())
            entry.insert(u"downloadQuality"_s, c.quality);
        EXPECT_EQ(msg::videoKey(entry, base), c.key) << c.quality.toInt();
    }
    // The digest is MD5 written as 32 lower-case hex digits, the form that names chunks and
    // thumbnails.
    EXPECT_EQ(msg::digestOf(u"abc"_s), u"900150983cd24fb0d6963f7d28e17f72"_s);
}

TEST(WirelessShareMessageTest, TheSpaceRuleSumsEveryAnnouncedVideoAndKeeps500MiB)
{
    const auto entry = [](qint64 size) { return QVariant(QVariantMap{{u"tvFileLen10"_s, QString::number(size)}}); };
    const QVariantList three{entry(1000), entry(2000), entry(3000)};
    // 500 MiB is 524288000 bytes and the three videos add 6000. Free space equal to that sum is
    // refused; one byte more is enough.
    const qint64 edge = 524288000 + 6000;
    EXPECT_FALSE(msg::hasRoomFor(three, edge));
    EXPECT_TRUE(msg::hasRoomFor(three, edge + 1));
    // Only the first entry would have fitted.
    EXPECT_FALSE(msg::hasRoomFor(three, 524288000 + 1001));
    EXPECT_FALSE(msg::hasRoomFor({entry(0)}, -1));
    // A negative size must refuse the list, not lower the sum.
    EXPECT_FALSE(msg::hasRoomFor({QVariantMap{{u"tvFileLen10"_s, u"-5"_s}}}, edge));
    // The two sizes add up to 9 more than a qint64 can hold. A sum that wrapped to a negative
    // number would seem to fit, so overflow has to count as no room.
    EXPECT_FALSE(msg::hasRoomFor({entry(std::numeric_limits<qint64>::max() / 2), entry(std::numeric_limits<qint64>::max() / 2 + 10)},
                                 std::numeric_limits<qint64>::max()));
}

TEST(WirelessShareMessageTest, TheSpaceRuleAndTheWriteLimitUseOneSizeTheLargerOfTheTwoAnnounced)
{
    // What the rule counts is what the receiver lets the peer write: an
    // entry announcing 1,000 and 3,000,000 bytes counts 3,000,000.
    struct Case {
        QVariant quality;
        const char* tv;
        const char* file;
        std::optional<qint64> total;
    };
    // With no quality, an unreadable fileSize is passed over and 1000 stands. With quality 2, a
    // missing fileSize leaves the total unknown even though tvFileLen10 is there.
    for (const Case c : {Case{2, "1000", "3000000", 3000000}, Case{QVariant(), "3000000", "1000", 3000000},
                         Case{1, nullptr, "3000000", 3000000}, Case{QVariant(), "1000", "x", 1000},
                         Case{2, "3000000", nullptr, std::nullopt}}) {
        QVariantMap entry;
        if (c.quality.isValid())
            entry.insert(u"downloadQuality"_s, c.quality);
        if (c.tv)
            entry.insert(u"tvFileLen10"_s, QString::fromLatin1(c.tv));
        if (c.file)
            entry.insert(u"fileSize"_s, QString::fromLatin1(c.file));
        SCOPED_TRACE(QVariant(entry).toString().toStdString() + std::to_string(c.quality.toInt()));
        EXPECT_EQ(msg::announcedTotal(entry), c.total);
        const qint64 reserve = msg::kReservedFreeSpace;
        // 1048576 lies between the totals used, so 1000 fits and 3000000 does not. The next check
        // leaves 3000001, one byte over the largest, so that only an unknown total is refused.
        EXPECT_EQ(msg::hasRoomFor({entry}, reserve + 1048576), c.total && *c.total < 1048576);
        EXPECT_EQ(msg::hasRoomFor({entry}, reserve + 3000001), c.total.has_value());
    }
}

TEST(WirelessShareMessageTest, ReceivedFilesAreNamedFromNumericIdsOnly)
{
    struct Case {
        QVariant aid, vid;
        std::optional<QString> name;
    };
    // Ids may be text or integers: 12 and 345 give 12_345.mp4. Path parts, letters, a minus sign,
    // an empty text or a missing id give no name, so a peer cannot steer where the file lands.
    for (const Case& c : {Case{u"12"_s, u"345"_s, u"12_345.mp4"_s}, Case{qlonglong(12), qlonglong(3), u"12_3.mp4"_s},
                          Case{u"../x"_s, u"1"_s, std::nullopt}, Case{u"1"_s, u""_s, std::nullopt},
                          Case{u"Download_Task.plist"_s, u"1"_s, std::nullopt}, Case{u"-1"_s, u"1"_s, std::nullopt},
                          Case{QVariant(), u"1"_s, std::nullopt}})
        EXPECT_EQ(msg::receivedFileName({{u"video aid"_s, c.aid}, {u"video playId"_s, c.vid}}), c.name)
            << c.aid.toString().toStdString();
}

TEST(WirelessShareMessageTest, ChunksAndThumbnailsNeedADigestNameAndThumbnailsAPicture)
{
    const QByteArray digest = msg::digestOf(u"k"_s).toLatin1();
    // A chunk is the 32-character digest and then at most 80000 bytes of data; the digest alone is
    // a valid, empty chunk, and 80001 bytes are refused.
    const auto chunk = msg::readChunk(digest + QByteArray(80000, 'x'));
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->data.size(), 80000);
    EXPECT_TRUE(msg::readChunk(digest));
    EXPECT_FALSE(msg::readChunk(digest + QByteArray(80001, 'x')));
    // Upper-case hex is refused, as digestOf writes lower case.
    EXPECT_FALSE(msg::readChunk(digest.toUpper() + "x"));

    // Thumbnail data has to decode as a picture, so a real JPEG is encoded in memory.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    const auto thumbnail = msg::readThumbnail(digest + jpeg);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->name, QString::fromLatin1(digest));
    // 7 characters and 25 more make 32, the length of a digest, so it is the characters that get
    // this name refused and not its length.
    EXPECT_FALSE(msg::readThumbnail("../../x" + QByteArray(25, 'a') + jpeg));
    EXPECT_FALSE(msg::readThumbnail(digest + "not a picture"));
}
