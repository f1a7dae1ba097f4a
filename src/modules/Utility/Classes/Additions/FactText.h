#pragma once
// How the screens show facts about a video (director, area, year, score,
// categories...): a fact without a value is left out rather than shown
// empty, as zero or as "无", and lists are joined without a separator
// dangling at either end. Every screen that shows such facts goes through
// these, so the rule is the same everywhere.
#include <QString>
#include <QStringList>

namespace FactText {

// Whether a value says nothing: empty or blank, "无", or a number that is 0.
bool isAbsent(const QString& value);
// The label followed by the value ("导演：" + "李青"); empty when the value is absent.
QString labelled(const QString& label, const QString& value);
// The same for a count or a year: empty when it is 0 or less.
QString labelled(const QString& label, qint64 number);
// The values that are present, in order, joined by the separator.
QString joined(const QStringList& values, const QString& separator);
// A score with one decimal ("8.5"); empty when there is none (0 or less).
QString score(double value);

} // namespace FactText
