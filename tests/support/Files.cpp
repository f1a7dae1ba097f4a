/*
 * Reads or replaces a whole file through a local QFile, whose destructor closes it; opening for
 * writing empties the file first.
 */
#include "support/Files.h"

#include <QFile>

namespace testing_support {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace testing_support
