// Who holds a UDP port: read from a /proc laid out by the test, and from the real /proc
// for a socket this test binds itself (loopback, nothing is sent).
#include "PortHolders.h"
#include "UdpSocket.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// Ports are in hexadecimal: 076D is 1901 and 0035 is 53. The first row has uid 1000 and inode
// 4242, the second uid 0 and inode 999; the inode is what ties a row to a process's descriptor.
constexpr char UdpTable[] =
    "   sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
    "timeout inode ref pointer drops\n"
    "  120: 00000000:076D 00000000:0000 07 00000000:00000000 00:00000000 00000000  1000"
    "        0 4242 2 0000000000000000 0\n"
    "  121: 0100007F:0035 00000000:0000 07 00000000:00000000 00:00000000 00000000     0"
    "        0 999 2 0000000000000000 0\n";

void write(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class PortHoldersTest : public QObject {
    Q_OBJECT
private slots:
    void fromProcFiles_data() {
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("socketFound");
        QTest::addColumn<QStringList>("programs");
        QTest::newRow("held by nc") << 1901 << true << QStringList{"77 nc"};
        // The row for port 53 has inode 999, to which no descriptor link in the test's folder
        // leads, so the socket is found but no process is.
        QTest::newRow("held by a process of another user") << 53 << true << QStringList{};
        QTest::newRow("free") << 1500 << false << QStringList{};
    }
    // Builds a small process tree for each data row and compares the holders found in it, written
    // as "pid program", with the expected list.
    void fromProcFiles() {
        QFETCH(int, port);
        QFETCH(bool, socketFound);
        QFETCH(QStringList, programs);
        QTemporaryDir proc;
        QVERIFY(proc.isValid());
        QVERIFY(QDir(proc.path()).mkpath("net"));
        write(proc.filePath("net/udp"), UdpTable);
        // Process 77 holds port 1901's socket; 88 holds an unrelated one; 99's
        // descriptors cannot be read (another user's).
        for (const char* fds : {"77/fd", "88/fd", "99"})
            QVERIFY(QDir(proc.path()).mkpath(fds));
        // The name ends in a newline as in the real file, yet the expected text is "77 nc", so the
        // newline must not reach the result.
        write(proc.filePath("77/comm"), "nc\n");
        write(proc.filePath("88/comm"), "other\n");
        // The link's target is only a text and names no existing file. Its inode, 4242, is that of
        // port 1901's row.
        QVERIFY(QFile::link("socket:[4242]", proc.filePath("77/fd/3")));
        QVERIFY(QFile::link("socket:[12]", proc.filePath("88/fd/3")));
        // A descriptor that is no socket, beside the one that counts, must not disturb the search.
        QVERIFY(QFile::link("/dev/null", proc.filePath("77/fd/0")));

        const platform::PortHolders holders = platform::udpPortHolders(quint16(port), proc.path());
        QCOMPARE(holders.socketFound, socketFound);
        QStringList found;
        for (const platform::PortHolder& holder : holders.processes)
            found << QStringLiteral("%1 %2").arg(holder.pid).arg(holder.program);
        QCOMPARE(found, programs);
        if (port == 1901)
            QCOMPARE(holders.ownerUid, std::optional<uint>(1000));
    }

    // Binding to port 0 lets the system choose a free port, so the test cannot collide with a
    // running program.
    void findsThisProcessOnARealSocket() {
        auto network = platform::createRealUdpNetwork();
        auto socket = network->createSocket();
        QVERIFY(socket->bind(0));
        const platform::PortHolders holders = network->holdersOf(socket->localPort());
        QVERIFY(holders.socketFound);
        QCOMPARE(holders.ownerUid, std::optional<uint>(::getuid()));
        // The expected name is read from the system rather than taken from the executable, because
        // Linux cuts command names to 15 characters.
        QFile comm("/proc/self/comm");
        QVERIFY(comm.open(QIODevice::ReadOnly));
        const QString ownName = QString::fromLocal8Bit(comm.readAll()).trimmed();
        // Only this process has the socket open, so a second entry would mean a wrong match or a
        // process listed twice.
        QCOMPARE(holders.processes.size(), 1);
        QCOMPARE(holders.processes.first().pid, qint64(::getpid()));
        QCOMPARE(holders.processes.first().program, ownName);
    }
};

QTEST_GUILESS_MAIN(PortHoldersTest)
#include "tst_portholders.moc"
