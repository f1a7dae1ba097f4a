#pragma once
// File helpers of the download, upload and wireless-share code: whole and
// partial reads, appends and overwrites, sizes (64-bit throughout, so files
// over 2 GiB work), disk-space figures and size texts, and saving a web page
// for offline reading. Every operation answers its real result.
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class FileOperations {
public:
    // Creates an empty file (an existing one is emptied); whether that worked.
    [[nodiscard]] static bool createFile(const QString& path);
    // Removes the file or folder at the path; whether it is gone now.
    // removeFile runs removeFileMainThread, the removal itself, on the
    // caller's thread.
    [[nodiscard]] static bool removeFile(const QString& path);
    [[nodiscard]] static bool removeFileMainThread(const QString& path);
    // Removes the plain file (or link) at the path at once, handing the
    // giving back of its space to a background worker: the file stays open
    // there until it is closed, since for a file of tens of megabytes the
    // freeing of its blocks and cached pages takes milliseconds. Whether it
    // is gone now. The space is given back also when the process ends first.
    [[nodiscard]] static bool removeFileReleasingSpaceLater(const QString& path);
    // The size in bytes; 0 when there is no such file.
    static qint64 getFileSize(const QString& path);
    // The whole file; nothing when it cannot be opened.
    [[nodiscard]] static std::optional<QByteArray> readToEndOfFile(const QString& path);
    // Up to `length` bytes from the offset (fewer at the end of the file);
    // nothing when the offset is not inside the file or it cannot be opened.
    [[nodiscard]] static std::optional<QByteArray> readFileAtOffset(const QString& path, quint64 offset, quint64 length);
    // Appends the data, creating a missing file first; false for an empty
    // path or a failed write.
    // appendToEndOfFile runs appendToEndOfFileMainThread, the append itself,
    // on the caller's thread.
    [[nodiscard]] static bool appendToEndOfFile(const QString& path, const QByteArray& data);
    [[nodiscard]] static bool appendToEndOfFileMainThread(const QString& path, const QByteArray& data);
    // Replaces the content of an existing file, on the main thread (waiting
    // for it from other threads); false, and nothing changed, for a missing
    // file or a failed write. The new content replaces the old whole.
    // OverwriteFileMainThread is the overwrite itself, which OverwriteFile
    // runs on the main thread.
    [[nodiscard]] static bool OverwriteFile(const QString& path, const QByteArray& data);
    [[nodiscard]] static bool OverwriteFileMainThread(const QString& path, const QByteArray& data);

    // Bytes of the file system holding the application's home; -1 when its
    // figures cannot be read. Free space counts all free blocks.
    static qint64 getTotalDiskSpaceInBytes();
    static qint64 freeSpaceSize();
    // "0", "%lld bytes", "%.1f K", "%.2f M" or "%.2f G"; a null QString for a
    // negative size.
    static QString formattedFileSize(qint64 bytes);
    // "0", or "%.1fM" of the size in MiB.
    static QString formattedFileSizeInMB(qint64 bytes);

    // A plain file / a folder exists at the path.
    static bool fileExistAtPath(const QString& path);
    static bool folderExistAtPath(const QString& path);

    // Fetches the page in the background and writes it to the path (whole,
    // only when the fetch succeeded); `done`, when given, is told the result
    // on the main thread. Failures are otherwise silent.
    static void saveWebPage(const QUrl& url, const QString& path, std::function<void(bool)> done = {});
    // The file address a web view loads for a saved page; empty when no
    // plain file is at the path (the web view then loads nothing).
    static QUrl localWebPageURL(const QString& path);
    // Has the web view (any view that loads a local file) show the saved
    // page at the path; nothing when no plain file is there.
    template <class WebView>
    static void webviewLoadWebPageFromLocalPath(WebView* webview, const QString& path)
    {
        if (webview && fileExistAtPath(path))
            webview->loadFile(path);
    }
};
