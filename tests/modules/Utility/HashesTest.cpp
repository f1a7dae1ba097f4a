/*
 * Checks digests, ciphers, hexadecimal and Base64 text, and the clock-style time text against
 * fixed values. The string helpers and the raw-byte helpers are run on the same inputs where both
 * exist, so a difference between them shows up. Encryption is checked in both directions, from
 * text to hexadecimal and back. Much of the rest pins down edge cases: embedded zeros, odd
 * lengths, missing padding, empty keys and the ends of wrapped lines.
 */
#include "modules/Utility/Classes/Additions/DataAdditions.h"
#include "modules/Utility/Classes/Additions/StringAdditions.h"
#include "modules/Utility/Classes/M9/Base64.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace StringAdditions;

// Expected values were computed once with the openssl command, e.g.
//   printf '%s' abc | openssl md5
//   printf '%s' 'hello world' | openssl enc -aes-128-ecb -K 31323334353637383930616263646566 | xxd -p -u
// with the key bytes zero-padded to 16 (AES) or 24 (triple DES) bytes.
TEST(Hashes, MD5MatchesIndependentDigests)
{
    // The Chinese entry fixes the encoding: the digest is taken over UTF-8 bytes.
    const std::vector<std::pair<QString, QString>> table{
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {QString::fromUtf8("中文视频"), "115ab50a22a55645b00c5aee8ba1ee3b"},
    };
    for (const auto& [text, digest] : table) {
        EXPECT_EQ(md5Hash(text), digest) << text.toStdString();
        EXPECT_EQ(md5(text), digest);
        EXPECT_EQ(NSDataAdditions::md5Hash(text.toUtf8()), digest);
    }
    // md5 stops at the first zero; md5Hash does not.
    const QString withZero = QString("a") + QChar(0) + QString("b");
    EXPECT_EQ(md5(withZero), "0cc175b9c0f1b6a831c399e269772661");
    EXPECT_NE(md5Hash(withZero), md5(withZero));
    // The pieces are hashed as one text with nothing between them, so different splits of "abc"
    // give the same digest.
    EXPECT_EQ(generatingMD5(QStringList{"a", "bc"}), md5Hash("abc"));
    // A missing list yields this fixed text rather than a null string, so a check for null does
    // not catch the failure.
    EXPECT_EQ(generatingMD5(std::nullopt), "ERROR GETTING MD5");

    const QString uuid = stringWithUUIDGenerated();
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$").match(uuid).hasMatch())
        << uuid.toStdString();
    // Two calls give different results, so a caller has to keep the value it wants to use again.
    EXPECT_NE(uuid, stringWithUUIDGenerated());
}

TEST(Hashes, CiphersMatchIndependentResultsAndKeyRule)
{
    struct Case {
        bool aes;
        QString key;
        QString plain;
        QString hex;
    };
    // Text is padded to whole blocks after conversion to UTF-8. The second entry has 6 + 16 = 22
    // bytes and fills two AES blocks, or 64 digits. The last key is cut to its first 24
    // characters, which equal the first triple DES key, so both give the same result.
    const std::vector<Case> table{
        {true, "1234567890abcdef", "hello world", "6609493BA5966379040627D99949BA54"},
        {true, "1234567890abcdef", QString::fromUtf8("视频0123456789abcdef"),
         "EB236EB6B76DF5AE7DCFF9A4DFEA4530611EDFD704DF4E7F939A44C07DC72531"},
        {true, "short", "hello world", "37655896B46F06906CC89E24C463A929"},            // zero-padded key
        {true, "0123456789abcdefXYZ", "hello world", "8169BED4EF49A8874559C5B200DAADE7"}, // key cut to 16
        {false, "0123456789abcdef01234567", "hello world", "5548AA9AFC0BF6569D9D5E0D89AB4535"},
        {false, "short", "hello world", "DEFA1B7709E4A0706B8AA0E6C8139B21"},
        {false, "short", QString::fromUtf8("视频"), "838488E706E7414B"},
        {false, "0123456789abcdef0123456789ABCDEFlonger", "hello world", "5548AA9AFC0BF6569D9D5E0D89AB4535"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(c.aes ? aesEncryptWithKey(c.plain, c.key) : desEncryptWithKey(c.plain, c.key), c.hex);
        EXPECT_EQ(c.aes ? aesDecryptWithKey(c.hex, c.key) : desDecryptWithKey(c.hex, c.key), c.plain);
        // Lower-case hexadecimal reads the same.
        EXPECT_EQ(c.aes ? aesDecryptWithKey(c.hex.toLower(), c.key) : desDecryptWithKey(c.hex.toLower(), c.key),
                  c.plain);
    }
    // An empty text still encrypts to one padding block.
    EXPECT_EQ(aesEncryptWithKey("", "1234567890abcdef"), "02DEC5652C0215F93AF69F009F0F6D58");
    // Failures answer nothing.
    EXPECT_TRUE(aesEncryptWithKey("x", "").isNull());
    EXPECT_TRUE(aesDecryptWithKey("6609493BA5966379040627D99949BA54", "").isNull());
    EXPECT_TRUE(desEncryptWithKey("x", QString()).isNull());
    // Empty input is a failure when decrypting, though empty text can be encrypted: valid output
    // has at least one block.
    EXPECT_TRUE(aesDecryptWithKey("", "k").isNull());
    EXPECT_TRUE(aesDecryptWithKey("0102", "1234567890abcdef").isNull()); // not whole blocks
    EXPECT_TRUE(aesDecryptWithKey("6609493BA5966379040627D99949BA54", "wrong key").isNull()); // bad padding
    // With the last argument false nothing is padded, so 15 bytes are refused for not filling a
    // 16-byte block. With true, as in the next line, 3 bytes grow to a block of 8.
    EXPECT_FALSE(NSDataAdditions::AES256EncryptWithKey(QByteArray(15, 'x'), "k", false));
    EXPECT_EQ(NSDataAdditions::DES256EncryptWithKey(QByteArray("abc"), "k", true)->size(), 8);
}

TEST(Hashes, HexadecimalText)
{
    EXPECT_EQ(NSDataAdditions::data2HexString(QByteArray("\x0a\xff", 2)), "0AFF");
    EXPECT_TRUE(NSDataAdditions::data2HexString(QByteArray()).isNull());
    EXPECT_EQ(hexString2Data("0aff"), QByteArray("\x0a\xff", 2));
    EXPECT_EQ(hexString2Data("0AfF"), QByteArray("\x0a\xff", 2));
    // Digits are read in pairs, and a single one left at the end is dropped without an error.
    EXPECT_EQ(hexString2Data("0AF"), QByteArray("\x0a", 1));
    EXPECT_TRUE(hexString2Data("").isNull());
}

TEST(Base64, EncodersWrapLinesAndDecodersDifferOnUnpaddedInput)
{
    EXPECT_EQ(base64Encoding("Man"), "TWFu");
    EXPECT_EQ(base64Encoding("hello world"), "aGVsbG8gd29ybGQ=");
    EXPECT_EQ(NSDataAdditions::base64EncodedData(QString("hello world"), false), "aGVsbG8gd29ybGQ=");
    // The text form stops at the first zero, so "a" alone is encoded.
    EXPECT_EQ(NSDataAdditions::base64EncodedData(QString("a") + QChar(0) + "b", false), "YQ==");

    // Wrapped: "\r\n" after 72 characters, also after a full last line.
    const QByteArray of54 = NSDataAdditions::base64EncodedData(QByteArray(54, 'x'), true);
    // 54 bytes give 54 / 3 * 4 = 72 characters, exactly one line, plus two for the line end.
    EXPECT_EQ(of54.size(), 74);
    EXPECT_TRUE(of54.endsWith("\r\n"));
    const QByteArray of55 = NSDataAdditions::base64EncodedData(QByteArray(55, 'x'), true);
    // The 55th byte adds a second line of four: 72 + 2 + 4 = 78. That short line gets no line end.
    EXPECT_EQ(of55.size(), 78);
    EXPECT_EQ(of55.mid(72, 2), "\r\n");
    EXPECT_EQ(of55.mid(74), "eA==");

    EXPECT_EQ(NSDataAdditions::base64DecodedData("TW\nFu"), "Man");
    // Decoding ends at the first padding sign, so the group after it is lost.
    EXPECT_EQ(NSDataAdditions::base64DecodedData("TWE=TWFu"), "Ma");
    EXPECT_EQ(NSDataAdditions::base64DecodedData("TWE"), "Ma"); // lenient: unpadded tail kept
    // Characters outside the alphabet, such as the asterisk, are skipped, not just white space.
    EXPECT_EQ(NSDataAdditions::base64DecodedData(" T\tW*F u\r\n"), "Man");
    EXPECT_EQ(base64Decoding("aGVsbG8gd29ybGQ="), "hello world");

    EXPECT_EQ(Base64::base64Data("TWE"), QByteArray()); // strict: unpadded tail dropped
    EXPECT_EQ(Base64::base64Data("TWE="), "Ma");
    EXPECT_EQ(Base64::base64Data("TQ=="), "M");
    // A padded group may follow complete ones: three bytes from the first, two from the second.
    EXPECT_EQ(Base64::base64Data("TWFuTWE="), "ManMa");
    EXPECT_EQ(Base64::base64Data("TW Fu"), "Man");

    EXPECT_EQ(Base64::stringWithBase64Data(QByteArray()), "");
    EXPECT_EQ(Base64::stringWithBase64Data("Ma"), "TWE=");
    // Line length 10 gives lines of 12 characters, a line feed after a full last line too.
    const QString wrapped = Base64::stringWithBase64Data(QByteArray(18, 'x'), 10);
    // 18 bytes make 24 characters. The asked length of 10 is raised to 12, a whole number of
    // four-character groups, which gives two full lines.
    EXPECT_EQ(wrapped, "eHh4eHh4eHh4\neHh4eHh4eHh4\n");
    EXPECT_EQ(Base64::stringWithBase64Data(QByteArray(18, 'x'), 10, ""), "eHh4eHh4eHh4eHh4eHh4eHh4");
    // Here the last line ends with a separator as well, whatever its length, unlike the short last
    // line of the wrapped encoder above.
    EXPECT_EQ(Base64::stringWithBase64Data(QByteArray(4, 'x'), 4, "\r\n"), "eHh4\r\neA==\r\n");
}

TEST(TimeText, HoursMinutesSeconds)
{
    // 3725 seconds are 3600 + 2 * 60 + 5, and the fraction is dropped rather than rounded up.
    EXPECT_EQ(stringFromTime(3725.9), "01:02:05");
    // Negative times are held at zero, so no minus sign reaches the text.
    EXPECT_EQ(stringFromTime(-4), "00:00:00");
    EXPECT_EQ(stringFromTime(0), "00:00:00");
    EXPECT_EQ(stringFromTime(59.99), "00:00:59");
    // Hours do not roll over into days and are not cut to two digits: 360000 / 3600 = 100.
    EXPECT_EQ(stringFromTime(360000), "100:00:00");
}
