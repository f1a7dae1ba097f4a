#pragma once
// Property lists (XML and binary) converted to and from Qt values:
// dictionary <-> QVariantMap, array <-> QVariantList, string <-> QString,
// integer <-> qlonglong, real <-> double, boolean <-> bool,
// date <-> QDateTime (UTC), data <-> QByteArray, UID <-> {"CF$UID": integer}
// (a dictionary of that one integer entry is written as a UID).
#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

class QLoggingCategory;

namespace platform::plist {

enum class Format { Xml, Binary };

// Parses XML or binary data; nothing when the data is not a property list.
[[nodiscard]] std::optional<QVariant> parse(const QByteArray& data);
// The same for data that must hold a list of at most `maxItems` items:
// nothing for anything else. A binary list is measured from its object
// table before any value is made, and refused when it holds more items or
// more than kValuesPerListItem values (items and everything in them) per
// allowed item; an XML list is bounded once it has been read.
inline constexpr quint64 kValuesPerListItem = 64;
[[nodiscard]] std::optional<QVariantList> parseList(const QByteArray& data, qsizetype maxItems);
// Nothing when the value holds something a property list cannot hold.
[[nodiscard]] std::optional<QByteArray> serialize(const QVariant& value, Format format = Format::Xml);

// A missing or damaged file reads as nothing; a damaged one is set aside.
[[nodiscard]] std::optional<QVariant> readFile(const QString& path);
// Writes the whole file atomically; false leaves the old file as it was.
[[nodiscard]] bool writeFile(const QString& path, const QVariant& value, Format format = Format::Xml);
// The same, for callers that carry on without the file: a failure is logged
// once under the caller's category, naming the file.
bool writeFileOrWarn(const QLoggingCategory& category, const QString& path, const QVariant& value,
                     Format format = Format::Xml);

} // namespace platform::plist
