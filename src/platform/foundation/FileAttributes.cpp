/*
 * Reads and writes extended attributes by path through the xattr system calls, with every name put
 * in the user namespace. The backup mark is one such attribute holding "1" or "0", so unmarking an
 * item writes a value and does not remove the attribute.
 */
#include "platform/foundation/FileAttributes.h"

#include <QFile>

#include <sys/xattr.h>

namespace platform::files {

namespace {
QByteArray attributeName(const QString& name)
{
    return "user." + name.toUtf8();
}
const QString kExcludedFromBackup = QStringLiteral("excluded-from-backup");
} // namespace

bool setExtendedAttribute(const QString& path, const QString& name, const QByteArray& value)
{
    const QByteArray file = QFile::encodeName(path);
    return ::setxattr(file.constData(), attributeName(name).constData(), value.constData(), size_t(value.size()), 0)
           == 0;
}

std::optional<QByteArray> extendedAttribute(const QString& path, const QString& name)
{
    const QByteArray file = QFile::encodeName(path);
    const QByteArray attr = attributeName(name);
    // A null buffer of size 0 asks for the value's length alone.
    const ssize_t size = ::getxattr(file.constData(), attr.constData(), nullptr, 0);
    if (size < 0)
        return std::nullopt;
    QByteArray value(size, Qt::Uninitialized);
    const ssize_t read = ::getxattr(file.constData(), attr.constData(), value.data(), size_t(value.size()));
    if (read < 0)
        return std::nullopt;
    // The value may have become shorter between the two calls.
    value.truncate(read);
    return value;
}

bool setExcludedFromBackup(const QString& path, bool excluded)
{
    return setExtendedAttribute(path, kExcludedFromBackup, excluded ? QByteArray("1") : QByteArray("0"));
}

bool isExcludedFromBackup(const QString& path)
{
    // A mark that is absent or cannot be read counts as not excluded.
    return extendedAttribute(path, kExcludedFromBackup).value_or(QByteArray()) == "1";
}

} // namespace platform::files
