#pragma once
// Where the user centre keeps its per-account files: a folder named after the
// passport inside the documents folder, the documents folder itself for the
// logged-out user. A passport comes from outside (the service, the login
// form), so one that cannot name a single folder there (holding "/", "\",
// NUL, or being "." or "..") gives no folder: its files read as empty and are
// never written. Lists are property-list arrays written whole and atomically.
#include <QString>
#include <QVariantList>

#include <mutex>
#include <optional>

namespace UserCenterFiles {

QString documentsFolder();
// Whether the passport names one folder inside the documents folder.
bool isUsableFolderName(const QString& passport);
// The account's folder, created with missing parents on first use; the
// documents folder for no passport; a null text when the passport is not
// usable or the folder cannot be made.
QString accountFolder(const QString& passport);
// A file in that folder; a null text when there is no folder.
QString accountFile(const QString& passport, const QString& fileName);

// The array of a list file; empty when it is missing, unreadable or not an array.
QVariantList readList(const QString& path);
// Writes the list whole; nothing happens for a null path.
bool writeList(const QString& path, const QVariantList& list);
bool fileExists(const QString& path);
// Deletes the file; nothing happens for a null path.
bool removeFile(const QString& path);

// One per-account list file (a first page kept for use without a network):
// replaced by the request engine's workers, read on the main thread, each
// under the copy's own lock.
class LocalCopy {
public:
    explicit LocalCopy(QString fileName) : m_fileName(std::move(fileName)) {}
    // A null text when the passport gives no folder.
    QString path(const QString& passport) const { return accountFile(passport, m_fileName); }
    // Replaces the account's file with the entries; no file when there are none.
    void replace(const QVariantList& entries, const QString& passport);
    bool clear(const QString& passport);
    // The account's entries; nothing when the account has no folder.
    std::optional<QVariantList> read(const QString& passport) const;

private:
    QString m_fileName;
    mutable std::mutex m_lock;
};

} // namespace UserCenterFiles
