#pragma once
// The month buttons of a variety album's episode lists: one entry for each
// month the album has videos in, the first month of each year titled with
// its short year (13年5月) and the others with the month alone (4月); the
// selected month always shows its year. Pure functions.
#include <QString>
#include <QVariantList>

#include <vector>

struct MidPageYearMonthEntry {
    QString year;
    QString month;
    QString title;
};

namespace MidPageYearMonthIndex {

// Entries from the album's years and months ({"year", "month"} dictionaries).
std::vector<MidPageYearMonthEntry> buildEntries(const QVariantList& yearsAndMonths);
// The titles of the entries, in order.
QStringList titlesOf(const std::vector<MidPageYearMonthEntry>& entries);
// The title of a selected month: its year from the third character on
// (empty for a shorter year) and its month.
QString selectedTitle(const MidPageYearMonthEntry& entry);

} // namespace MidPageYearMonthIndex
