#pragma once
// What every upload request shares: the upload service's address, the
// signature of signed requests, the "t" value and the reading of the
// service's small XML-like answers ("<code>100</code>").
//
// The signing text is a setting of the information file ("UploadSigningText"),
// the same value the upload service holds; it is never logged.
#include <QString>

#include <optional>

namespace UploadServiceSupport {

// The upload service's base address ("UploadServiceBase"), without a
// trailing slash; "v.jhtml" and "videinfo.jhtml" lie below it.
QString serviceBase();
// serviceBase() + "/" + endpoint.
QString endpointAddress(const QString& endpoint);
QString signingText();
// The seconds by which the device's time zone is ahead of GMT now, as text.
QString timeZoneOffsetText();
// Lower-case hexadecimal MD5 of passport, time and the signing text.
QString signature(const QString& passport, const QString& time);
// The text between the first `open` and the next `close`; none when either is missing.
std::optional<QString> textBetween(const QString& text, const QString& open, const QString& close);
// The answer holds "<code>" and, after it, "</code>", with 100 between them.
bool isSuccessAnswer(const QString& answer);
// A vid usable as a file name in the upload folder: letters, digits, "-"
// and "_" only (the service's ids are numbers).
bool isSafeVid(const QString& vid);

} // namespace UploadServiceSupport
