/*
 * Finds the processes that hold a UDP port by reading the process table in two passes. The socket
 * tables give the owner and inode of each socket on the port; the inodes, written as link texts,
 * are then looked for among the open descriptors of each process. Descriptors that cannot be read
 * give no match, so a port can come back as found, with its owner's uid, while the process list is
 * empty.
 */
#include "PortHolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <pwd.h>

namespace platform {
namespace {

struct SocketLine {
    quint16 port = 0;
    uint uid = 0;
    QString inode;
};

// "  1: 00000000:076D 00000000:0000 07 ... 1000 0 12345 2 ..." -> port 0x076D, uid, inode.
std::optional<SocketLine> parseSocketLine(const QByteArray& line) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 10 || !fields[0].endsWith(':'))
        return std::nullopt;
    const QList<QByteArray> local = fields[1].split(':');
    bool portOk = false, uidOk = false;
    SocketLine parsed;
    parsed.port = quint16(local.last().toUInt(&portOk, 16));
    parsed.uid = fields[7].toUInt(&uidOk);
    parsed.inode = QString::fromLatin1(fields[9]);
    // split() returns at least one element, so last() above is valid even before this size check.
    if (local.size() != 2 || !portOk || !uidOk || parsed.inode == QLatin1String("0"))
        return std::nullopt;
    return parsed;
}

QString commandName(const QString& processDir) {
    QFile comm(processDir + QStringLiteral("/comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

bool holdsOneOf(const QString& processDir, const QSet<QString>& links) {
    const QDir fds(processDir + QStringLiteral("/fd"));
    for (const QString& fd :
         fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        // symLinkTarget() returns an absolute path, with the link's directory put before
        // "socket:[4242]"; the part after the last slash is the bare text that the set holds.
        if (links.contains(
                QFileInfo(fds.filePath(fd)).symLinkTarget().section(QLatin1Char('/'), -1)))
            return true;
    }
    return false;
}

} // namespace

PortHolders udpPortHolders(quint16 port, const QString& procRoot) {
    PortHolders holders;
    QSet<QString> links; // "socket:[inode]"
    for (const char* table : {"net/udp", "net/udp6"}) {
        QFile file(QDir(procRoot).filePath(QString::fromLatin1(table)));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // the column titles
        while (!file.atEnd()) {
            const std::optional<SocketLine> socket = parseSocketLine(file.readLine());
            if (!socket || socket->port != port)
                continue;
            // With several sockets on the port the first one sets the owner, and net/udp is read
            // before net/udp6.
            if (!holders.socketFound)
                holders.ownerUid = socket->uid;
            holders.socketFound = true;
            links.insert(QStringLiteral("socket:[%1]").arg(socket->inode));
        }
    }
    if (links.isEmpty())
        return holders;
    const QDir proc(procRoot);
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (numeric && holdsOneOf(proc.filePath(entry), links))
            holders.processes.append({pid, commandName(proc.filePath(entry))});
    }
    return holders;
}

QString userName(uint uid) {
    // The entry lies in storage that a later lookup may overwrite, so the name is copied out at
    // once.
    if (const passwd* entry = ::getpwuid(uid))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(uid);
}

} // namespace platform
