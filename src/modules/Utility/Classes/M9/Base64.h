#pragma once
// Base64 (standard alphabet, "=" padding) with its two encoders and its two
// decoders, which differ on purpose in how they treat unpadded input:
//
//  NSDataAdditions::base64DecodedData decodes what it can: white space and
//  characters outside the alphabet are skipped, decoding stops at the first
//  "=", and a final group of 2 or 3 characters gives 1 or 2 bytes, padded or
//  not.
//
//  Base64::base64Data reads the text strictly by groups: characters outside
//  the alphabet are skipped, the first "=" ends decoding and flushes the
//  pending group (1 or 2 characters give 1 byte, 3 give 2), but a group left
//  incomplete at the end of unpadded text is dropped ("TWE" gives nothing,
//  "TWE=" gives "Ma").
#include <QByteArray>
#include <QString>

namespace NSDataAdditions {

// The Base64 text of the bytes. When wrapped, "\r\n" follows every 72 output
// characters, also after the last line when it has exactly 72 characters.
QByteArray base64EncodedData(const QByteArray& bytes, bool wrapped);
// The same for a text: its UTF-8 bytes up to the first zero byte.
QByteArray base64EncodedData(const QString& text, bool wrapped);
QByteArray base64DecodedData(const QString& text);

} // namespace NSDataAdditions

namespace Base64 {

QByteArray base64Data(const QString& text);
// The Base64 text of the data, "" for empty data. With a line length above 0
// and a non-empty line feed, the line feed is written after each group once
// the current line has reached the line length, so lines are the smallest
// multiple of 4 characters not below it.
QString stringWithBase64Data(const QByteArray& data, int lineLength = 0, const QString& lineFeed = QStringLiteral("\n"));

} // namespace Base64
