/*
 * Keeps one home root for the process and builds the folder paths below it. The path getters all
 * go through home(), which under a mutex settles the root on first use, creates the standard
 * folders and then returns the stored text. setHome may replace the root at any time, so paths
 * handed out earlier still point below the old one.
 */
#include "platform/foundation/AppFolders.h"

#include <QDir>
#include <QStandardPaths>

#include <mutex>

namespace platform::folders {

namespace {
std::mutex g_mutex;
QString g_home;

QString defaultHome()
{
    const QByteArray env = qgetenv("NIMB_HOME");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/tablet-video-client");
}

void createStandardFolders(const QString& root)
{
    QDir dir;
    for (const char* sub : {"Documents", "Library/Caches", "Library/Preferences", "tmp"})
        dir.mkpath(root + QLatin1Char('/') + QLatin1String(sub));
}
} // namespace

void setHome(const QString& root)
{
    std::lock_guard lock(g_mutex);
    // Made absolute so that a later change of the working directory cannot move the root;
    // "data/../x" set from /srv is kept as "/srv/x".
    g_home = QDir::cleanPath(QDir(root).absolutePath());
    createStandardFolders(g_home);
}

QString home()
{
    std::lock_guard lock(g_mutex);
    // An empty root means none has been settled yet, so defaultHome runs only when setHome has not
    // come first.
    if (g_home.isEmpty()) {
        g_home = QDir::cleanPath(defaultHome());
        createStandardFolders(g_home);
    }
    return g_home;
}

QString documents() { return home() + QStringLiteral("/Documents"); }
QString library() { return home() + QStringLiteral("/Library"); }
QString caches() { return home() + QStringLiteral("/Library/Caches"); }
QString preferences() { return home() + QStringLiteral("/Library/Preferences"); }
QString tmp() { return home() + QStringLiteral("/tmp"); }

QString ensureFolder(const QString& path)
{
    QDir().mkpath(path);
    return path;
}

} // namespace platform::folders
