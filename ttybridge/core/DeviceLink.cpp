#include "DeviceLink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace ttybridge {

namespace {

QString reason(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

bool placeLink(const QString& path, const QString& target, bool createFolder, QString* error) {
    const QString folder = QFileInfo(path).absolutePath();
    if (createFolder && !QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot make the folder %1 for the link: choose another place "
                                "with --link PATH")
                     .arg(folder);
        return false;
    }
    if (createFolder)
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QFileInfo existing(path);
    if (existing.exists() && !existing.isSymLink()) {
        *error = QStringLiteral("%1 is already there and is no link; it is left as it is: move it "
                                "away or choose another place with --link PATH")
                     .arg(path);
        return false;
    }
    const QByteArray name = QFile::encodeName(path);
    const QByteArray temporary = name + ".new" + QByteArray::number(::getpid());
    ::unlink(temporary.constData());
    if (::symlink(QFile::encodeName(target).constData(), temporary.constData()) != 0 ||
        ::rename(temporary.constData(), name.constData()) != 0) {
        const int code = errno;
        ::unlink(temporary.constData());
        *error =
            QStringLiteral("cannot make the link %1 to %2: %3; check that the folder %4 exists "
                           "and is yours, or choose another place with --link PATH")
                .arg(path, target, reason(code), folder);
        return false;
    }
    return true;
}

void removeLink(const QString& path, const QString& target) {
    if (QFileInfo(path).symLinkTarget() == QFileInfo(target).absoluteFilePath() ||
        QFile::symLinkTarget(path) == target)
        ::unlink(QFile::encodeName(path).constData());
}

} // namespace ttybridge
