// The socket's send side: bytes leave in order whatever mix of sizes is queued, and a close
// with a stuck queue neither hangs nor lets old bytes reach the next connection.
#include "PortHolder.h"
#include "TcpSocket.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>
#include <tuple>

namespace {

// A blocking loopback client; receiveBufferBytes, when set, is fixed before connecting so
// that a client that does not read fills up quickly.
int connectClient(quint16 port, int receiveBufferBytes = 0) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBufferBytes > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Everything until the end of the connection or `limit` bytes; gives up after 10 s quiet.
QByteArray receive(int fd, qsizetype limit, bool pauses) {
    QByteArray received;
    char buffer[65536];
    for (int reads = 1; received.size() < limit; ++reads) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, 10000) <= 0)
            break;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        received.append(buffer, got);
        if (pauses && reads % 8 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return received;
}

QByteArray numbered(qsizetype size, qsizetype seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + seed * 7) & 0xff);
    return bytes;
}

} // namespace

class TcpSocketTest : public QObject {
    Q_OBJECT
private:
    platform::TcpListener m_listener;
    std::unique_ptr<platform::TcpSocket> m_server;

    // Connects a client and waits until the server socket holds it.
    int connectAccepted(int receiveBufferBytes = 0) {
        const int fd = connectClient(m_listener.localPort(), receiveBufferBytes);
        if (fd >= 0 &&
            !QTest::qWaitFor([&] { return m_server->state() == platform::TcpState::Connected; },
                             5000)) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_listener.listen(0));
        connect(&m_listener, &platform::TcpListener::connectionRequest, this,
                [this](qintptr id) { m_server->accept(id); });
    }

    void init() { m_server = std::make_unique<platform::TcpSocket>(); }
    void cleanup() { m_server.reset(); }

    // Short messages may go straight out while long ones wait for a worker; the reader
    // pauses so that both ways meet a full buffer, and now and then the queue runs dry.
    void bytesLeaveInOrderWhateverTheMix() {
        const int fd = connectAccepted(16384);
        QVERIFY(fd >= 0);
        const qsizetype sizes[] = {1, 17, 4096, 4097, 65536, 3, 300000, 5, 6 << 20, 2};
        constexpr int Rounds = 4;
        QByteArray expected;
        for (int round = 0; round < Rounds; ++round) {
            for (const qsizetype size : sizes)
                expected += numbered(size, expected.size());
        }
        QByteArray received;
        std::thread reader([&] { received = receive(fd, expected.size(), true); });
        qsizetype offset = 0;
        for (int round = 0; round < Rounds; ++round) {
            for (const qsizetype size : sizes) {
                QVERIFY(m_server->send(expected.mid(offset, size)));
                offset += size;
                // What comes next meets a piece a worker has only partly sent.
                const qint64 queued = m_server->bytesQueued();
                if (size >= 65536 && queued > 0)
                    QTRY_VERIFY_WITH_TIMEOUT(m_server->bytesQueued() < queued, 20000);
            }
            if (round % 2 == 1)
                QTRY_COMPARE_WITH_TIMEOUT(m_server->bytesQueued(), 0, 20000);
        }
        reader.join();
        ::close(fd);
        QCOMPARE(received.size(), expected.size());
        QVERIFY(received == expected);
    }

    void closeWithAStuckQueueDropsItAndTheNextPeerGetsOnlyItsOwn() {
        const int stuck = connectAccepted(4096);
        QVERIFY(stuck >= 0);
        const QByteArray old(qsizetype{1} << 20, 'o');
        for (int i = 0; i < 8; ++i)
            QVERIFY(m_server->send(old));
        QTRY_VERIFY(m_server->bytesQueued() > 0); // the client reads nothing
        m_server->close();
        QCOMPARE(m_server->bytesQueued(), qint64{0});
        QVERIFY(!m_server->send(old));
        const QByteArray taken = receive(stuck, 8 * old.size(), false); // ends with the close
        QVERIFY(taken.size() < 8 * old.size());
        ::close(stuck);

        const int next = connectAccepted();
        QVERIFY(next >= 0);
        const QByteArray fresh("fresh");
        QVERIFY(m_server->send(fresh));
        m_server->close();
        QCOMPARE(receive(next, 1 << 20, false), fresh);
        ::close(next);
    }

    // Reading off: nothing arrives, the peer's sends stop at the system's buffers; on again:
    // every byte arrives in order.
    void readingOffHoldsThePeerBackAndLosesNothing() {
        const int fd = connectAccepted();
        QVERIFY(fd >= 0);
        QByteArray arrived;
        connect(m_server.get(), &platform::TcpSocket::dataArrival, this,
                [&] { arrived += m_server->readAll(); });
        m_server->setReading(false);
        const QByteArray payload = numbered(qsizetype{64} << 20, 1);
        qsizetype sent = 0;
        for (int attempt = 0; attempt < 1000 && sent < payload.size(); ++attempt) {
            const ssize_t n = ::send(fd, payload.constData() + sent, payload.size() - sent,
                                     MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0)
                sent += n;
            else if (errno == EAGAIN)
                QTest::qWait(1);
        }
        QVERIFY(sent < payload.size());
        QVERIFY(arrived.isEmpty());
        m_server->setReading(true);
        std::thread rest([&] {
            for (qsizetype offset = sent; offset < payload.size();) {
                pollfd entry{fd, POLLOUT, 0};
                if (::poll(&entry, 1, 10000) <= 0)
                    return;
                const ssize_t n =
                    ::send(fd, payload.constData() + offset, payload.size() - offset, MSG_NOSIGNAL);
                if (n <= 0)
                    return;
                offset += n;
            }
        });
        QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), payload.size(), 20000);
        rest.join();
        ::close(fd);
        QVERIFY(arrived == payload);
    }

    // The drain signal comes once the queue falls to the mark, and the bytes the system took
    // are counted.
    void drainedWhenTheQueueFallsToTheMark() {
        const int fd = connectAccepted(4096);
        QVERIFY(fd >= 0);
        constexpr qint64 Mark = qint64{1} << 20;
        m_server->setDrainMark(Mark);
        QSignalSpy drained(m_server.get(), &platform::TcpSocket::drained);
        const QByteArray payload = numbered(qsizetype{4} << 20, 2);
        QVERIFY(m_server->send(payload));
        QTRY_VERIFY(m_server->bytesQueued() > Mark);
        QTest::qWait(20);
        QCOMPARE(drained.count(), 0);
        QByteArray received;
        std::thread reader([&] { received = receive(fd, payload.size(), false); });
        QTRY_COMPARE_WITH_TIMEOUT(drained.count(), 1, 20000);
        reader.join();
        ::close(fd);
        QVERIFY(received == payload);
        QCOMPARE(m_server->bytesTaken(), qint64{payload.size()});
        QCOMPARE(drained.count(), 1);
    }

    void listenerStopsAndListensAgain() {
        platform::TcpListener other;
        QVERIFY(other.listen(0));
        const quint16 first = other.localPort();
        other.close();
        QVERIFY(!other.isListening());
        QCOMPARE(connectClient(first), -1);
        int error = 0;
        QVERIFY(!other.listen(m_listener.localPort(), &error));
        QCOMPARE(error, EADDRINUSE);
        QVERIFY(other.listen(0));
        QVERIFY(other.localPort() != 0);
    }

    // A process table with one listener on 8883 (0x22B3), and a connection on the same
    // port that does not count.
    void portHolderIsTheListeningProcess() {
        QTemporaryDir proc;
        QVERIFY(QDir(proc.path()).mkpath(QStringLiteral("net")));
        QFile table(proc.filePath(QStringLiteral("net/tcp")));
        QVERIFY(table.open(QIODevice::WriteOnly));
        table.write("  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   "
                    "uid  timeout inode\n"
                    "   0: 0100007F:22B3 0100007F:D431 01 00000000:00000000 00:00000000 "
                    "00000000     0        0 999 1 0 20 4 30 10 -1\n"
                    "   1: 00000000:22B3 00000000:0000 0A 00000000:00000000 00:00000000 "
                    "00000000     0        0 4242 1 0 100 0 0 10 0\n");
        table.close();
        for (const auto& [pid, inode, name] :
             {std::tuple{"12", "999", "client"}, std::tuple{"77", "4242", "ncat"}}) {
            QVERIFY(QDir(proc.path()).mkpath(QStringLiteral("%1/fd").arg(pid)));
            QVERIFY(QFile::link(QStringLiteral("socket:[%1]").arg(inode),
                                proc.filePath(QStringLiteral("%1/fd/3").arg(pid))));
            QFile comm(proc.filePath(QStringLiteral("%1/comm").arg(pid)));
            QVERIFY(comm.open(QIODevice::WriteOnly));
            comm.write(QByteArray(name) + '\n');
        }
        QCOMPARE(platform::tcpPortHolder(8883, proc.path()), QStringLiteral("ncat (77)"));
        QCOMPARE(platform::tcpPortHolder(8884, proc.path()), QString());
    }
};

QTEST_GUILESS_MAIN(TcpSocketTest)
#include "tst_tcpsocket.moc"
