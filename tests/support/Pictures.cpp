/*
 * Settles the folder for rendered pictures and saves each one under a name of this process first,
 * then renames it into place. A failed render or rename removes that file and leaves an earlier
 * picture as it was.
 */
#include "support/Pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace testing_support {

QString pictureDir()
{
    QString dir = qEnvironmentVariable("NIMB_PICTURE_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("nimb-pictures"));
    QDir().mkpath(dir);
    return dir;
}

QString savePicture(const QString& name, const std::function<bool(const QString& path)>& render)
{
    const QString target = QDir(pictureDir()).filePath(name + QStringLiteral(".png"));
    // Process 42 writes "home.png.42.png" for "home", so parallel runs don't share a file.
    const QString own = target + QStringLiteral(".%1.png").arg(QCoreApplication::applicationPid());
    if (!render(own)) {
        QFile::remove(own);
        return {};
    }
    // std::rename replaces the target in one step (QFile::rename refuses an existing one).
    if (std::rename(QFile::encodeName(own).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(own);
        return {};
    }
    return target;
}

} // namespace testing_support
