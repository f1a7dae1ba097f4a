/*
 * Replaces and reads whole files, and moves bad ones out of the way. A write reaches the target
 * only through QSaveFile's commit, and a file set aside is no longer found under its old path by
 * the next read.
 */
#include "platform/foundation/AtomicFile.h"

#include "platform/foundation/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace platform {

bool writeFileAtomically(const QString& path, const QByteArray& data)
{
    QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short count means part of the data is missing, so the temporary file is dropped and the
    // target stays as it was.
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<QByteArray> readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing file is an empty store; one that is there and cannot be read is a fault.
        if (file.exists())
            qCWarning(lcFoundation).noquote() << "could not read" << QFileInfo(path).fileName() << file.errorString();
        return std::nullopt;
    }
    return file.readAll();
}

void setDamagedFileAside(const QString& path)
{
    const QString aside = path + QStringLiteral(".damaged");
    qCWarning(lcFoundation).noquote() << "damaged file set aside:" << QFileInfo(path).fileName();
    // QFile::rename does not overwrite, so an earlier copy must go first; one damaged copy is kept
    // per path.
    QFile::remove(aside);
    QFile::rename(path, aside);
}

} // namespace platform
