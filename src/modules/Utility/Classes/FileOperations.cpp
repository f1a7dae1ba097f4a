/*
 * Static file helpers that keep no state between calls, so each call looks at the disk anew.
 * Failures come back as false, an empty optional, 0 or -1 rather than as exceptions. Most work
 * runs on the caller's thread; overwriting goes through the main thread, while fetching a page and
 * closing a removed file are handed to a worker. Overwrites and saved pages share the same atomic
 * write, so a reader meets either the old content or the new.
 */
#include "modules/Utility/Classes/FileOperations.h"

#include "modules/Utility/Classes/Additions/Dispatch.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/MainThread.h"
#include "platform/net/HttpFetch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <memory>

namespace {

// Both disk-space figures read from here and turn an empty result into -1. The word "struct" is
// needed because the function statvfs hides the type of the same name.
std::optional<struct statvfs> homeFileSystem()
{
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(platform::folders::home()).constData(), &info) != 0)
        return std::nullopt;
    return info;
}

// A descriptor closed when the last holder lets it go.
class OpenFile {
public:
    explicit OpenFile(int fd) : m_fd(fd) {}
    ~OpenFile() { ::close(m_fd); }
    // A copy would close the same descriptor twice, and by then the number could belong to another
    // file.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

private:
    int m_fd;
};

} // namespace

bool FileOperations::createFile(const QString& path)
{
    QFile file(path);
    // Opening with Truncate is the whole job; the file closes when the local object goes.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

bool FileOperations::removeFile(const QString& path)
{
    return removeFileMainThread(path);
}

bool FileOperations::removeFileMainThread(const QString& path)
{
    const QFileInfo info(path);
    // isDir follows links, so without the second test a link to a folder would have the target's
    // contents deleted. A link falls through to QFile::remove, which takes only the link.
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

bool FileOperations::removeFileReleasingSpaceLater(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return false;
    // Not following a link (the link alone goes), nor waiting on a pipe.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    // The descriptor has to be opened before this, while the name still exists. A failed open, as
    // for a link, does not stop the removal; there is just nothing left to close later.
    const bool removed = ::unlink(name.constData()) == 0;
    if (fd >= 0) {
        if (removed)
            Dispatch::performSelectorInGCDThread([file = std::make_shared<OpenFile>(fd)] {});
        else
            ::close(fd);
    }
    return removed;
}

qint64 FileOperations::getFileSize(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir() ? info.size() : 0;
}

std::optional<QByteArray> FileOperations::readToEndOfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // An empty file gives an empty array, which differs from the empty optional of a failed open.
    return file.readAll();
}

std::optional<QByteArray> FileOperations::readFileAtOffset(const QString& path, quint64 offset, quint64 length)
{
    // The first test keeps the cast to a signed value in range. An offset equal to the size is
    // refused, so an empty file never yields data.
    if (offset >= quint64(std::numeric_limits<qint64>::max()) || qint64(offset) >= getFileSize(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(qint64(offset)))
        return std::nullopt;
    const qint64 available = file.size() - qint64(offset);
    // For a 100-byte file, offset 90 and length 50 give 10 bytes. The inner max covers a file that
    // shrank after the size check, and the clamp also keeps a huge length within the signed range.
    const qint64 wanted = qint64(std::min<quint64>(length, quint64(std::max<qint64>(available, 0))));
    return file.read(wanted);
}

bool FileOperations::appendToEndOfFile(const QString& path, const QByteArray& data)
{
    return appendToEndOfFileMainThread(path, data);
}

bool FileOperations::appendToEndOfFileMainThread(const QString& path, const QByteArray& data)
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // QFile buffers writes, so an error such as a full disk may show only at the flush.
    return file.write(data) == data.size() && file.flush();
}

bool FileOperations::OverwriteFile(const QString& path, const QByteArray& data)
{
    // Capturing by reference is sound because the call waits for the result.
    return platform::mainthread::syncValue<bool>([&] { return OverwriteFileMainThread(path, data); });
}

bool FileOperations::OverwriteFileMainThread(const QString& path, const QByteArray& data)
{
    if (!fileExistAtPath(path))
        return false;
    return platform::writeFileAtomically(path, data);
}

qint64 FileOperations::getTotalDiskSpaceInBytes()
{
    const auto info = homeFileSystem();
    return info ? qint64(info->f_blocks) * qint64(info->f_frsize) : -1;
}

qint64 FileOperations::freeSpaceSize()
{
    const auto info = homeFileSystem();
    // f_bfree includes blocks reserved for privileged processes, so the figure can exceed what the
    // application may actually write.
    return info ? qint64(info->f_bfree) * qint64(info->f_frsize) : -1;
}

QString FileOperations::formattedFileSize(qint64 bytes)
{
    if (bytes < 0)
        return QString();
    if (bytes == 0)
        return QStringLiteral("0");
    if (bytes < 1024)
        return QString::asprintf("%lld bytes", static_cast<long long>(bytes));
    // Limits are exclusive: 1023 is "1023 bytes" and 1024 is "1.0 K". Just below the next limit
    // the rounding shows, as 1048575 gives "1024.0 K".
    if (bytes < 1048576)
        return QString::asprintf("%.1f K", double(bytes) / 1024.0);
    if (bytes < 1073741824)
        return QString::asprintf("%.2f M", double(bytes) / 1048576.0);
    return QString::asprintf("%.2f G", double(bytes) / 1073741824.0);
}

QString FileOperations::formattedFileSizeInMB(qint64 bytes)
{
    if (bytes == 0)
        return QStringLiteral("0");
    // Small sizes still differ from none: 1 byte gives "0.0M", not "0". 1572864 bytes give "1.5M".
    return QString::asprintf("%.1fM", double(bytes) / 1048576.0);
}

bool FileOperations::fileExistAtPath(const QString& path)
{
    const QFileInfo info(path);
    // A link is judged by its target, so a dangling one does not count as existing.
    return info.exists() && !info.isDir();
}

bool FileOperations::folderExistAtPath(const QString& path)
{
    return QFileInfo(path).isDir();
}

void FileOperations::saveWebPage(const QUrl& url, const QString& path, std::function<void(bool)> done)
{
    // Everything is captured by value, since the caller has usually returned before the worker
    // runs.
    Dispatch::performSelectorInGCDThread([url, path, done = std::move(done)] {
        bool saved = false;
        // A plain GET on this worker thread's own stream loop.
        const auto answer = platform::net::fetchSynchronously(url, std::chrono::seconds(60));
        if (answer.succeeded())
            saved = platform::writeFileAtomically(path, answer.body);
        if (done)
            platform::mainthread::async([done, saved] { done(saved); });
    });
}

QUrl FileOperations::localWebPageURL(const QString& path)
{
    return fileExistAtPath(path) ? QUrl::fromLocalFile(path) : QUrl();
}
