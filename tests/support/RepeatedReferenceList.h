#pragma once
// Binary property lists that are small on disk and great once read: each
// array holds `count` references to the next one, `levels` deep, the last
// to one empty dictionary, so the data stands for count^levels values.
#include <QByteArray>

namespace testing_support {

QByteArray repeatedReferenceList(quint32 count, int levels = 1);

} // namespace testing_support
