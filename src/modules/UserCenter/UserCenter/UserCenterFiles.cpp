/*
 * Maps a passport to its folder and gives whole-list reading, writing and deleting for the files
 * in it. An unusable passport travels through as a null path: accountFolder answers it,
 * accountFile passes it on, and the file functions turn it into an empty list or false without
 * touching the disk. LocalCopy builds on these and adds a lock around its file access.
 */
#include "modules/UserCenter/UserCenter/UserCenterFiles.h"

#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace UserCenterFiles {

QString documentsFolder()
{
    return platform::folders::documents();
}

bool isUsableFolderName(const QString& passport)
{
    return !passport.isEmpty() && passport != QLatin1String(".") && passport != QLatin1String("..")
        && !passport.contains(QLatin1Char('/')) && !passport.contains(QLatin1Char('\\'))
        && !passport.contains(QChar(u'\0'));
}

QString accountFolder(const QString& passport)
{
    const QString documents = documentsFolder();
    // Checked before isUsableFolderName, which rejects an empty passport; the other way round the
    // logged-out user would have no folder.
    if (passport.isEmpty())
        return documents;
    if (!isUsableFolderName(passport))
        return {};
    const QString folder = QDir(documents).filePath(passport);
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return {};
    return folder;
}

QString accountFile(const QString& passport, const QString& fileName)
{
    const QString folder = accountFolder(passport);
    return folder.isNull() ? QString() : QDir(folder).filePath(fileName);
}

QVariantList readList(const QString& path)
{
    if (path.isEmpty())
        return {};
    const std::optional<QVariant> value = platform::plist::readFile(path);
    return value && Shortcuts::isArray(*value) ? value->toList() : QVariantList();
}

bool writeList(const QString& path, const QVariantList& list)
{
    return !path.isEmpty() && platform::plist::writeFile(path, list);
}

bool fileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool removeFile(const QString& path)
{
    return !path.isEmpty() && QFile::remove(path);
}

void LocalCopy::replace(const QVariantList& entries, const QString& passport)
{
    const QString file = path(passport);
    std::lock_guard lock(m_lock);
    // Deleted even when a write follows, so an empty page leaves no file and a failed write does
    // not leave the previous page behind.
    removeFile(file);
    if (!entries.isEmpty())
        writeList(file, entries);
}

bool LocalCopy::clear(const QString& passport)
{
    const QString file = path(passport);
    std::lock_guard lock(m_lock);
    return removeFile(file);
}

std::optional<QVariantList> LocalCopy::read(const QString& passport) const
{
    const QString file = path(passport);
    // Separates an account without a folder from one whose file is missing, which reads as an
    // empty list.
    if (file.isNull())
        return std::nullopt;
    std::lock_guard lock(m_lock);
    return readList(file);
}

} // namespace UserCenterFiles
