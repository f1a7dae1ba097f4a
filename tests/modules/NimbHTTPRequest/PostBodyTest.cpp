/*
 * Builds bodies from generated pieces and compares them byte for byte with a plain array, both
 * joined and read in slices. Piece counts and buffer addresses show which pieces are shared.
 */
#include "modules/NimbHTTPRequest/NimbPostBody.h"

#include <gtest/gtest.h>

namespace {

// Bytes depend on position and seed, so lost, shifted or swapped pieces show up.
QByteArray postBodyTestBytes(qsizetype size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 31 + i / 251);
    return bytes;
}

// The reader may return less than a full slice; zero or less ends the loop.
QByteArray readAll(const NimbPostBody::Reader& read, qint64 slice)
{
    QByteArray out;
    QByteArray buffer(slice, '\0');
    for (qint64 n; (n = read(buffer.data(), slice)) > 0;)
        out.append(buffer.constData(), n);
    return out;
}

} // namespace

TEST(NimbPostBody, PiecesReadBackInOrderWhateverTheSlice)
{
    struct Case {
        const char* name;
        QList<qsizetype> sizes;
        int pieces; // large pieces are kept as given, small ones joined
    };
    const Case cases[] = {
        {"empty", {}, 0},
        {"one small", {10}, 1},
        {"small pieces", {10, 1, 300}, 1},
        {"one large", {102400}, 1},
        {"a form part", {120, 40, 102400, 60}, 3},
        {"large pieces side by side", {20000, 16384, 5}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NimbPostBody body;
        QByteArray expected;
        char seed = 'a';
        for (qsizetype size : c.sizes) {
            const QByteArray piece = postBodyTestBytes(size, seed++);
            body.append(piece);
            expected.append(piece);
        }
        EXPECT_EQ(body.size(), expected.size());
        EXPECT_EQ(body.isEmpty(), expected.isEmpty());
        // In the form part case, 120 and 40 are joined, 102400 stands alone and 60 starts a new
        // piece: three.
        EXPECT_EQ(body.pieceCount(), c.pieces);
        EXPECT_EQ(body.joined(), expected);
        for (qint64 slice : {1, 7, 16384, 65536, 300000})
            EXPECT_EQ(readAll(body.reader(), slice), expected) << "slice " << slice;
    }
}

TEST(NimbPostBody, ALargePieceIsSharedNotCopied)
{
    const QByteArray part = postBodyTestBytes(102400, 'p');
    NimbPostBody body;
    body.append(part);
    // Equal addresses prove that a single large piece is handed back without copying.
    EXPECT_EQ(body.joined().constData(), part.constData());
    body.append("tail");
    body.clear();
    EXPECT_TRUE(body.isEmpty());
    EXPECT_EQ(body.pieceCount(), 0);
}
