#pragma once
// The download folder and the task list file in it ("Download_Task.plist"):
// where the folder is, how folders are made and kept out of backups, how the
// list is written (whole, to a temporary file renamed into place, so a crash
// mid-write leaves the previous list) and read, how a list and files left by
// an older client are taken over, and how the folder is cleaned against the
// list at launch. Stateless: the list file is the state. Main thread only.
#include "modules/DownloadCenter/DownloadCenter/DownloadTask.h"

#include <QSet>
#include <QString>
#include <QVariant>

inline constexpr const char* DownloadStoreSubPath = "download";
inline constexpr const char* DownloadTaskInfoFileName = "Download_Task.plist";
// Where a list that could not be read whole is kept.
inline constexpr const char* DownloadTaskInfoDamagedFileName = "Download_Task.plist.damaged";

class DownloadDataManager {
public:
    // ------------------------------------------------------------ folders
    // "download" below the private documents folder (system "5.0.1" or 5.1
    // and later), else below Caches; not created, but kept out of backups.
    static QString downloadStoreBasePath();
    // base/sub; a non-folder in its place is removed; created (when asked)
    // with its parents; kept out of backups. Empty for an empty base or a
    // failed creation.
    static QString makeDirectoryWithBase(const QString& base, const QString& sub, bool createIfNotExist);
    // A file's size, a folder's recursive sum, 0 for nothing there.
    static quint64 caculateSizeOfPath(const QString& path);

    // ------------------------------------------------------------ the list
    static QString downloadTaskInfoSavingPath();
    // Writes every task's dictionary in list order; false leaves the old file.
    static bool saveDownloadTasksInfo(const DownloadTaskList& tasks);
    // What reading the list found.
    struct TaskListRead {
        DownloadTaskList tasks;
        // False when the list was damaged: it is set aside, what could be
        // read of it (whole entries of a list cut short, the readable entries
        // of a list) is in tasks and written back as the list. The folder may
        // then hold files of tasks that were lost, so it is not cleaned.
        bool whole = true;
    };
    // The stored tasks; a task stored as merging comes back paused. A missing
    // file is a whole, empty list.
    static TaskListRead readDownloadTasksInfo();
    static DownloadTaskList loadDownloadTasksInfo() { return readDownloadTasksInfo().tasks; }

    // ------------------------------------------------------------ older data
    // Moves the folder between the two bases on systems "5.0" and "5.0.1",
    // then takes over an older list and its files and removes the list.
    static void upgradeDownloadTasksSaveInfo();
    // One task from an older task-info dictionary (the tablet form on a
    // tablet, the handset form on other devices; also what another tablet
    // sends in a wireless share). Ids are read as integers (numbers or
    // decimal texts); file names that would leave the download folder are
    // dropped. Nothing for a value that is not a non-empty dictionary.
    static DownloadTaskPtr getDownloadTaskFromOldVersionTaskInfo(const QVariant& info);
    static QString oldVersionTaskInfoSavePath();
    static QString oldVersionDownloadFileSavePath();
    static bool isIncompatibleTaskInfo(const QVariantMap& info);
    static bool isRelativePath(const QString& path);
    static void checkAndUpdateDownloadingFiles(const QString& filePath);
    static void moveDirectoryFrom(const QString& source, const QString& target);
    static void patchForSavingPathOniOS5();

    // ------------------------------------------------------------ cleaning
    // The top-level names of the download folder that the tasks still need.
    static QSet<QString> namesToKeep(const DownloadTaskList& tasks);
    // Removes every other entry at the top of the download folder. A list
    // set aside is kept, and while one is there so is every finished video
    // named as this engine names them, since its task may have been lost.
    static void deleteInvalidFilesAgainstTaskList(const DownloadTaskList& tasks);
};
