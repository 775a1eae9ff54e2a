/*
 * Finds serial devices by trying to open each node whose name matches, and looks up the group that
 * owns a device. The listing keeps the nodes that pass the open test and sorts them by kind and
 * number. Nothing is stored between calls, so each answer reflects the system at that moment.
 */
#include "SerialDevices.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// A node that opens, or that refuses only this user or this moment, has a device behind it.
bool present(const QString& path) {
    // O_NONBLOCK keeps the open from waiting for a carrier signal, and O_NOCTTY keeps the terminal
    // from becoming this process's controlling one.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return errno == EACCES || errno == EPERM || errno == EBUSY;
}

// ttyS2 before ttyS10: the kind first, then the number at the end.
bool naturalLess(const QString& a, const QString& b) {
    const auto split = [](const QString& path) {
        qsizetype digits = path.size();
        while (digits > 0 && path[digits - 1].isDigit())
            --digits;
        // "/dev/ttyS10" becomes ("/dev/ttyS", 10) and "/dev/ttyS2" becomes ("/dev/ttyS", 2), so 2
        // sorts first. Without digits at the end the number is 0.
        return std::pair(path.left(digits), path.mid(digits).toULongLong());
    };
    return split(a) < split(b);
}

} // namespace

QString deviceGroup(const QString& device) {
    struct stat info {};
    if (::stat(QFile::encodeName(device).constData(), &info) != 0)
        return {};
    const struct group* owner = ::getgrgid(info.st_gid);
    return owner ? QString::fromLocal8Bit(owner->gr_name) : QString();
}

QStringList presentSerialDevices(const QString& folder) {
    const QDir dir(folder);
    QStringList devices;
    // QDir::System brings in device nodes, which QDir::Files alone would leave out.
    const QStringList names = dir.entryList(
        {QStringLiteral("ttyS*"), QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")},
        QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        if (present(path))
            devices << path;
    }
    std::sort(devices.begin(), devices.end(), naturalLess);
    return devices;
}

} // namespace platform
