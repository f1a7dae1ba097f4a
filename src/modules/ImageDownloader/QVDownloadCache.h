#pragma once
// A folder of downloaded pictures in the Caches directory, one per feature
// ("focusvideoimages", "searchVideoimages", ...), with an optional
// sub-folder. URLs map to file names: the MD5 of the URL with ".jpg", or the
// URL's own last path component. The cache never evicts anything itself;
// callers clear it.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QVDownloadCache {
public:
    // The cache of that folder (Caches itself for an empty name), made when
    // missing; null when the folder can be neither found nor made, or a
    // plain file stands in its place.
    static std::unique_ptr<QVDownloadCache> initWithDirectory(const QString& folderName);
    // The Caches directory.
    static QString rootDir();

    QString cachePath() const { return m_cachePath; }
    QString subDir() const { return m_subDir; }
    // Changes the sub-folder and makes it when missing.
    void setSubDir(const QString& subDir);
    bool md5Encrypt() const { return m_md5Encrypt; }
    void setMd5Encrypt(bool md5) { m_md5Encrypt = md5; }
    // Kept for callers; nothing here updates or enforces them.
    float cacheSize = 0;
    float cacheSizeLimit = 20000000.0f;
    int cacheFileCountLimit = 1000;

    // cachePath, or cachePath/subDir.
    QString workingFolder() const;
    // The file name of a URL. Without MD5 names the URL's last path
    // component is used only when it is a plain file name; anything that
    // could lead out of the folder ("", ".", "..", a separator) gets the
    // MD5 name instead.
    QString fileNameWithURL(const QString& url) const;
    // The working folder (made when missing) and the URL's file name.
    QString filePathWithURL(const QString& url) const;
    QString filePathWithName(const QString& name) const;
    // The file's bytes (mapped from the file), empty when there is none.
    QByteArray cacheDataWithURL(const QString& url) const;
    // Whether the file's bytes decode as a picture.
    bool hasCacheWithURL(const QString& url) const;

    // Deletes the PNG and JPG files below the working folder.
    void clear();
    // Deletes every entry of the working folder not named in the list; an
    // empty list deletes nothing.
    void clearExtraFiles(const QStringList& keep);
    // Leaves exactly the listed sub-folders in the cache folder (made when
    // missing; everything else deleted).
    void clearInvalidSuggestionVideoCacheFolder(const QStringList& folders);

private:
    QVDownloadCache() = default;
    QString m_cachePath;
    QString m_subDir;
    bool m_md5Encrypt = false;
};
