/*
 * Checks compression and decompression in memory, piece by piece and from file to file. Most tests
 * build a predictable sample, compress it and demand the same bytes back, then feed damaged or
 * missing input and look at the error. Whole bodies inflated on one thread share an inflater, so
 * one test runs good and bad bodies in turn to show that none affects the next.
 */
#include "modules/NimbHTTPRequest/NimbDataCompressor.h"
#include "support/Files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testing_support::readFile;
using testing_support::writeFile;

// Byte i is i * 7919 mod 251, so the pattern repeats every 251 bytes and does not line up with
// chunks of a power of two. Byte 0 is 0 while byte 262144 is 246, so a chunk lost, repeated or
// swapped shows in a comparison.
QByteArray sample(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char((i * 7919) % 251);
    return data;
}

} // namespace

TEST(NimbDataCompressor, GzipRoundTripInMemoryAndZlibStreamsInflateToo)
{
    NimbError error;
    const QByteArray gz = NimbDataCompressor::compressData("abc", &error);
    ASSERT_FALSE(error.isValid());
    ASSERT_GE(gz.size(), 2);
    // These two bytes open every gzip stream.
    EXPECT_EQ(uchar(gz[0]), 0x1F);
    EXPECT_EQ(uchar(gz[1]), 0x8B);
    EXPECT_EQ(NimbDataDecompressor::uncompressData(gz, &error), QByteArray("abc"));
    // qCompress puts a four-byte length before the zlib stream; mid(4) removes it, leaving a plain
    // zlib stream to be recognised.
    EXPECT_EQ(NimbDataDecompressor::uncompressData(qCompress(QByteArray("zlib body")).mid(4), &error),
              QByteArray("zlib body"));
    // Empty input gives empty output and no error, not a gzip stream of an empty body.
    EXPECT_TRUE(NimbDataCompressor::compressData(QByteArray(), &error).isEmpty());
    EXPECT_FALSE(error.isValid());
}

TEST(NimbDataDecompressor, PiecesGiveTheSameResultAsTheWholeAndCorruptInputFails)
{
    const QByteArray plain = sample(300000);
    const QByteArray gz = NimbDataCompressor::compressData(plain, nullptr);
    // Pieces of one byte split the gzip header and trailer too, so the decompressor has to carry
    // its state from call to call at any point.
    for (qsizetype piece : {qsizetype(1), qsizetype(100), qsizetype(65536)}) {
        auto d = NimbDataDecompressor::decompressor();
        QByteArray out;
        NimbError error;
        // The last piece is cut to what remains, and the loop stops at the first error.
        for (qsizetype i = 0; i < gz.size() && !error; i += piece)
            out += d->uncompressBytes(gz.constData() + i, std::min(piece, gz.size() - i), &error);
        EXPECT_FALSE(error.isValid()) << piece;
        EXPECT_EQ(out, plain) << piece;
    }
    NimbError error;
    // A gzip header followed by a block of the reserved type.
    const QByteArray corrupt = QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + QByteArray("\xff\xff\xff\xff");
    EXPECT_TRUE(NimbDataDecompressor::uncompressData(corrupt, &error).isEmpty());
    EXPECT_EQ(error.code(), 11);
    // The -3 is zlib's Z_DATA_ERROR.
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Decompression of data failed with code -3"));
}

// Bodies inflated one after another on one thread share the thread's
// inflater: what one body leaves behind (a failure, a stream cut short, a
// tail after its end, a limit) must not change the next one's result.
TEST(NimbDataDecompressor, EachWholeBodyIsJudgedAloneWhateverCameBefore)
{
    const QByteArray plain = sample(5000);
    const QByteArray gz = NimbDataCompressor::compressData(plain, nullptr);
    const QByteArray zlib = qCompress(QByteArray("zlib body")).mid(4);
    const QByteArray corrupt = QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + QByteArray("\xff\xff");
    struct Case {
        const char* name;
        QByteArray input;
        // A limit on the inflated size; -1 means none.
        qint64 limit;
        QByteArray expected; // empty: an error
    };
    // The order matters: the cut, the corrupt body and the limit are each followed by a good body,
    // which would fail if the inflater kept anything from them.
    const Case cases[] = {
        {"whole gzip", gz, -1, plain},
        {"cut short", gz.left(gz.size() / 2), -1, {}},
        {"whole after a cut", gz, -1, plain},
        {"corrupt", corrupt, -1, {}},
        {"zlib after a corrupt one", zlib, -1, QByteArray("zlib body")},
        {"tail after the end", gz + "xyz", -1, {}},
        {"over the limit", gz, 100, {}},
        {"whole after a limit", gz, -1, plain},
    };
    // In the second round the first case also follows a used inflater.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            NimbError error;
            const QByteArray out = NimbDataDecompressor::uncompressData(c.input, &error, c.limit);
            // A failure returns nothing at all, even where part of the body could be inflated, as
            // with the stream cut in half.
            EXPECT_EQ(out, c.expected) << c.name;
            EXPECT_EQ(error.isValid(), c.expected.isEmpty()) << c.name;
        }
    }
}

TEST(NimbDataCompressor, FileToFileAtChunkBoundariesAndWithMissingSources)
{
    QTemporaryDir dir;
    struct Case {
        qsizetype size;
    };
    // An empty file, exactly 262144 bytes, and 524305 bytes, which is twice that and a short rest.
    for (qsizetype size : {qsizetype(0), qsizetype(262144), qsizetype(262144 * 2 + 17)}) {
        SCOPED_TRACE(size);
        const QByteArray plain = sample(size);
        // The names are the same for each size, so from the second round on the calls have to
        // replace existing files.
        const QString source = dir.filePath("plain"), packed = dir.filePath("packed"), back = dir.filePath("back");
        ASSERT_TRUE(writeFile(source, plain));
        NimbError error;
        ASSERT_TRUE(NimbDataCompressor::compressDataFromFile(source, packed, &error)) << qPrintable(error.localizedDescription());
        // One complete gzip stream, whatever the chunking.
        EXPECT_EQ(NimbDataDecompressor::uncompressData(readFile(packed), &error), plain);
        ASSERT_TRUE(NimbDataDecompressor::uncompressDataFromFile(packed, back, &error));
        EXPECT_EQ(readFile(back), plain);
    }
    NimbError error;
    const QString missing = dir.filePath("missing");
    EXPECT_FALSE(NimbDataCompressor::compressDataFromFile(missing, dir.filePath("out"), &error));
    EXPECT_EQ(error.code(), 11);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Compression of %1 failed the file does not exist").arg(missing));
    // Here the source and the output folder are both missing; the error speaks of creating the
    // output, so that problem is the one reported.
    EXPECT_FALSE(NimbDataDecompressor::uncompressDataFromFile(missing, dir.filePath("nowhere/out"), &error));
    EXPECT_TRUE(error.localizedDescription().startsWith(QStringLiteral("Decompression of %1 failed because we were to create a file at").arg(missing)));
}
