/*
 * Turns an album's years and months into the titles of the month buttons. buildEntries goes
 * through the list once, in the order given, and writes the year where it changes; titlesOf and
 * selectedTitle then work on the entries it made.
 */
#include "Class/MidPage/VideoListViews/MidPageYearMonthIndex.h"

#include <QVariantMap>

namespace MidPageYearMonthIndex {

namespace {
// "2013" -> "13", "13" -> "13"; none for anything shorter.
QString yearMonthIndexShortYear(const QString& year)
{
    if (year.size() >= 3)
        return year.mid(2);
    if (year.size() == 2)
        return year;
    return {};
}

QString yearMonthIndexText(const QVariant& value)
{
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}
} // namespace

std::vector<MidPageYearMonthEntry> buildEntries(const QVariantList& yearsAndMonths)
{
    std::vector<MidPageYearMonthEntry> entries;
    QString lastTitledYear;
    for (const QVariant& value : yearsAndMonths) {
        const QVariantMap dict = value.toMap();
        MidPageYearMonthEntry entry;
        entry.year = yearMonthIndexText(dict.value(QStringLiteral("year")));
        entry.month = yearMonthIndexText(dict.value(QStringLiteral("month")));
        const QString shortYear = yearMonthIndexShortYear(entry.year);
        // The entries 2013/5, 2013/4 and 2012/12 become 13年5月, 4月 and 12年12月. Each year is
        // compared with the last one titled, so the months of a year must stand together, or its
        // year is shown again. A year too short to be shortened gets the month alone and is not
        // remembered.
        if (entry.year != lastTitledYear && !shortYear.isEmpty()) {
            entry.title = QString::fromUtf8("%1年%2月").arg(shortYear, entry.month);
            lastTitledYear = entry.year;
        } else {
            entry.title = QString::fromUtf8("%1月").arg(entry.month);
        }
        entries.push_back(entry);
    }
    return entries;
}

QStringList titlesOf(const std::vector<MidPageYearMonthEntry>& entries)
{
    QStringList titles;
    for (const MidPageYearMonthEntry& entry : entries)
        titles << entry.title;
    return titles;
}

QString selectedTitle(const MidPageYearMonthEntry& entry)
{
    return QString::fromUtf8("%1年%2月").arg(entry.year.size() >= 3 ? entry.year.mid(2) : QString(), entry.month);
}

} // namespace MidPageYearMonthIndex
