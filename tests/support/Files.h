#pragma once
// Whole-file reads and writes for tests and benchmarks.
#include <QByteArray>
#include <QString>

namespace testing_support {

// The file's bytes; empty when it cannot be opened.
QByteArray readFile(const QString& path);

// Replaces the file's contents with `data`; answers whether all of it was written.
bool writeFile(const QString& path, const QByteArray& data);

} // namespace testing_support
