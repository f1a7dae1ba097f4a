/*
 * Sorts a copy of a list of maps by one key, leaving the caller's list unchanged.
 */
#include "modules/DownloadCenter/DownloadCenter/ArraySort.h"

#include <QVariantMap>

#include <algorithm>

namespace ArraySort {

QVariantList sortArrayByKey(const QVariantList& list, const QString& key, bool ascending)
{
    if (list.isEmpty())
        return list;
    QVariantList sorted = list;
    std::stable_sort(sorted.begin(), sorted.end(), [&key, ascending](const QVariant& a, const QVariant& b) {
        const QVariant left = a.toMap().value(key);
        const QVariant right = b.toMap().value(key);
        // Descending order swaps the operands instead of reversing the result, so maps with equal
        // values keep their original order in both directions.
        const QPartialOrdering order = ascending ? QVariant::compare(left, right) : QVariant::compare(right, left);
        return order == QPartialOrdering::Less;
    });
    return sorted;
}

} // namespace ArraySort
