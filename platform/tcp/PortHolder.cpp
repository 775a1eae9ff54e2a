/*
 * Finds the program behind a listening TCP port in two steps: the socket tables give the inodes of
 * the listening sockets, then the descriptor links of each process are searched for one of them.
 * The inode is the only thing the two sides share, so both must write it in the same
 * "socket:[...]" form. The first match ends the search.
 */
#include "PortHolder.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <unistd.h>

namespace platform {
namespace {

// The state column's value for a listening socket.
constexpr int ListenState = 0x0A;
// Lines read from one socket table at most: a busy server may hold many connections.
constexpr int MaxTableLines = 100000;

// Socket inodes listening on the port, from /proc/net/tcp and tcp6.
QSet<QString> listeningInodes(quint16 port, const QString& procRoot) {
    QSet<QString> inodes;
    for (const char* table : {"/net/tcp", "/net/tcp6"}) {
        QFile file(procRoot + QLatin1String(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // the column titles
        for (int line = 0; line < MaxTableLines && !file.atEnd(); ++line) {
            // Example: in a row starting "0: 0100007F:1F90 00000000:0000 0A", field 1 ends in
            // hexadecimal 1F90, port 8080, and field 3 is the listening state; field 9 holds the
            // inode.
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            if (fields.size() < 10)
                continue;
            const QByteArray& local = fields[1];
            bool ok = false;
            const int localPort = local.mid(local.lastIndexOf(':') + 1).toInt(&ok, 16);
            if (ok && localPort == port && fields[3].toInt(nullptr, 16) == ListenState)
                inodes.insert(QStringLiteral("socket:[%1]").arg(QString::fromLatin1(fields[9])));
        }
    }
    return inodes;
}

// What a descriptor's link names, such as "socket:[12345]".
QString linkText(const QString& path) {
    char target[256];
    // readlink() adds no terminating zero, so the text is built from the returned size.
    const ssize_t size = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
    return size > 0 ? QString::fromLatin1(target, size) : QString();
}

} // namespace

QString tcpPortHolder(quint16 port) {
    return tcpPortHolder(port, QStringLiteral("/proc"));
}

QString tcpPortHolder(quint16 port, const QString& procRoot) {
    const QSet<QString> inodes = listeningInodes(port, procRoot);
    if (inodes.isEmpty())
        return {};
    const QStringList processes = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : processes) {
        bool isNumber = false;
        // Only the folders named by a number are processes; others, such as "net", are passed
        // over.
        pid.toInt(&isNumber);
        if (!isNumber)
            continue;
        const QDir fds(procRoot + u'/' + pid + QStringLiteral("/fd"));
        // These links point to no real file, so QDir lists them only with QDir::System. A folder
        // this user may not read gives an empty list.
        for (const QString& fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
            if (!inodes.contains(linkText(fds.filePath(fd))))
                continue;
            QFile comm(procRoot + u'/' + pid + QStringLiteral("/comm"));
            comm.open(QIODevice::ReadOnly);
            return QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(comm.readAll().trimmed()),
                                                 pid);
        }
    }
    // Reached when the port is listening but no readable descriptor leads to its socket, as with
    // another user's process.
    return {};
}

} // namespace platform
