#pragma once
// Reading the values of stored task dictionaries by kind (a value of another
// kind reads as none), and the text form of the task's numbers.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace DownloadValues {

// A number (booleans count as numbers); nothing for any other value.
std::optional<double> readNumber(const QVariant& value);
// A number's integer part.
std::optional<qint64> readInteger(const QVariant& value);
// A text; a null text for any other value.
QString readText(const QVariant& value);
// A list (its texts); nothing for any other value.
std::optional<QStringList> readTextList(const QVariant& value);

// A number as text: integers without a fraction; "(null)" for none.
QString numberText(const std::optional<qint64>& value);
QString numberText(const std::optional<double>& value);

} // namespace DownloadValues
