/*
 * Keeps downloaded pictures as plain files in one folder under the platform's cache folder. A URL
 * is mapped to a file name, and reading, lookup and path building share that mapping and the
 * current working folder, which is the cache folder or a sub folder chosen with setSubDir. Choose
 * the sub folder first, since later calls follow it.
 */
#include "modules/ImageDownloader/QVDownloadCache.h"

#include "modules/Utility/Classes/Additions/StringAdditions.h"
#include "platform/foundation/AppFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace {

// A link to a folder is removed as a link, so the contents it points to are not touched.
bool removeEntry(const QFileInfo& entry)
{
    if (entry.isDir() && !entry.isSymLink())
        return QDir(entry.filePath()).removeRecursively();
    return QFile::remove(entry.filePath());
}

// A name that stays inside the folder it is joined to.
bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

} // namespace

QString QVDownloadCache::rootDir()
{
    return platform::folders::caches();
}

std::unique_ptr<QVDownloadCache> QVDownloadCache::initWithDirectory(const QString& folderName)
{
    const QString root = rootDir();
    if (root.isEmpty())
        return nullptr;
    std::unique_ptr<QVDownloadCache> cache(new QVDownloadCache);
    cache->m_cachePath = folderName.isEmpty() ? root : QDir(root).filePath(folderName);
    const QFileInfo info(cache->m_cachePath);
    // Something that exists under this name but is not a folder makes the creation fail. An empty
    // folder name selects the root itself.
    if (info.exists())
        return info.isDir() ? std::move(cache) : nullptr;
    if (!QDir().mkdir(cache->m_cachePath))
        return nullptr;
    return cache;
}

void QVDownloadCache::setSubDir(const QString& subDir)
{
    // Qt treats a null and an empty string as equal, but here null means no sub folder, so
    // nullness is compared as well.
    if (subDir == m_subDir && subDir.isNull() == m_subDir.isNull())
        return;
    m_subDir = subDir;
    if (!subDir.isNull()) {
        const QString path = QDir(m_cachePath).filePath(subDir);
        if (!QFileInfo::exists(path))
            QDir().mkdir(path);
    }
}

QString QVDownloadCache::workingFolder() const
{
    return m_subDir.isNull() ? m_cachePath : QDir(m_cachePath).filePath(m_subDir);
}

QString QVDownloadCache::fileNameWithURL(const QString& url) const
{
    const QString hashed = StringAdditions::md5Hash(url) + QStringLiteral(".jpg");
    if (m_md5Encrypt)
        return hashed;
    // Trailing slashes would leave an empty last part: "x/a.png/" gives "a.png". A last part such
    // as ".." falls back to the hashed name, which keeps the file inside the folder.
    QString text = url;
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    const QString last = text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
    return isPlainFileName(last) ? last : hashed;
}

QString QVDownloadCache::filePathWithURL(const QString& url) const
{
    const QString folder = workingFolder();
    // Creates the folder so the caller can write to the path at once; filePathWithName does not do
    // this.
    QDir().mkpath(folder);
    return QDir(folder).filePath(fileNameWithURL(url));
}

QString QVDownloadCache::filePathWithName(const QString& name) const
{
    return QDir(workingFolder()).filePath(name);
}

QByteArray QVDownloadCache::cacheDataWithURL(const QString& url) const
{
    QFile file(QDir(workingFolder()).filePath(fileNameWithURL(url)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    if (size <= 0)
        return {};
    if (uchar* mapped = file.map(0, size)) {
        // The copy is made while the mapping is alive; the file may change
        // once it is unmapped.
        QByteArray bytes(reinterpret_cast<const char*>(mapped), size);
        file.unmap(mapped);
        return bytes;
    }
    // Reached only when the file could not be mapped.
    return file.readAll();
}

bool QVDownloadCache::hasCacheWithURL(const QString& url) const
{
    const QByteArray data = cacheDataWithURL(url);
    // The data is decoded in full, so a truncated or damaged file that cannot be read as a picture
    // does not count as cached.
    return !data.isEmpty() && !QImage::fromData(data).isNull();
}

void QVDownloadCache::clear()
{
    const QString folder = workingFolder();
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // Paths are gathered first and deleted afterwards, so the folder does not change under the
    // running iterator.
    QStringList doomed;
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        const QString tail = relative.right(3).toLower();
        // Compares the last three characters without a dot: "a.PNG" matches, a file named just
        // "jpg" does not.
        if (relative.size() > 3 && (tail == QLatin1String("png") || tail == QLatin1String("jpg")))
            doomed << path;
    }
    for (const QString& path : doomed)
        QFile::remove(path);
}

void QVDownloadCache::clearExtraFiles(const QStringList& keep)
{
    // An empty list removes nothing, whereas clearInvalidSuggestionVideoCacheFolder with an empty
    // list clears the whole cache folder.
    if (keep.isEmpty())
        return;
    const QFileInfoList entries =
        QDir(workingFolder()).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries)
        if (!keep.contains(entry.fileName()))
            removeEntry(entry);
}

void QVDownloadCache::clearInvalidSuggestionVideoCacheFolder(const QStringList& folders)
{
    // Works on the cache folder itself, whatever sub folder is set.
    QDir dir(m_cachePath);
    for (const QString& name : folders)
        if (isPlainFileName(name) && !QFileInfo::exists(dir.filePath(name)))
            dir.mkpath(name);
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Runs after the missing folders are made. Plain files and unlisted folders go, including the
    // current sub folder if it is not in the list.
    for (const QFileInfo& entry : entries)
        if (!folders.contains(entry.fileName()))
            removeEntry(entry);
}
