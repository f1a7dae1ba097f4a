#pragma once
// Sorting a list of dictionaries by the values under one key, in their
// natural order (numbers by value, texts by characters).
#include <QString>
#include <QVariantList>

namespace ArraySort {

// An empty list answers itself; otherwise a new sorted list (stable).
QVariantList sortArrayByKey(const QVariantList& list, const QString& key, bool ascending);

} // namespace ArraySort
