// The TCP seam of the suite: a listener that reports each connection request with an id
// (the new connection's descriptor) and lets the program accept it into a socket of its
// choice or refuse it, and a connected socket with data-arrival and peer-close events.
// Both are IPv4 only, built on the system's sockets (no Qt Network), and report on the
// thread that owns them; what a socket sends is handed to the system by a few shared
// worker threads.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

namespace platform {

namespace detail {
class Outbox;
}

// The socket states a program can see; the numbers are those of the Windows Winsock
// control's State property (sckClosed, sckConnected, sckClosing) that tcptool was written for.
enum class TcpState {
    Closed = 0,
    Connected = 7,
    Closing = 8, // the peer has ended the connection, or a close is under way
};

class TcpListener : public QObject {
    Q_OBJECT
public:
    explicit TcpListener(QObject* parent = nullptr);
    ~TcpListener() override;

    // Listens on every local IPv4 address, or only on loopback (port 0: one the system
    // picks). On failure returns false and, if given, the system's error number
    // (EADDRINUSE, EACCES, ...).
    bool listen(quint16 port, int* errorNumber = nullptr, bool loopbackOnly = false);
    bool isListening() const { return m_descriptor >= 0; }
    // Stops listening; connections already accepted are not touched.
    void close();
    quint16 localPort() const;

    // Ends a request without accepting it: the client sees its connection closed.
    static void refuse(qintptr requestId);

signals:
    // Every request must be accepted (TcpSocket::accept) or refused before the handler
    // returns; the id is valid only until then.
    void connectionRequest(qintptr requestId);

private:
    void acceptPending();

    int m_descriptor = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

class TcpSocket : public QObject {
    Q_OBJECT
public:
    // Incoming data is taken from the system in pieces of at most this many bytes, so one
    // arrival never holds more than that.
    static constexpr qint64 ArrivalLimit = qint64{256} * 1024;

    explicit TcpSocket(QObject* parent = nullptr);
    ~TcpSocket() override;

    // Takes a request into this socket, closing what it held before. False when the id is
    // no longer a usable connection (then it is closed).
    bool accept(qintptr requestId);
    TcpState state() const;

    // The peer of the last accepted connection; kept after it closes.
    QString remoteHostIP() const { return m_remoteHostIP; }
    quint16 remotePort() const { return m_remotePort; }

    // Everything received and not yet read.
    QByteArray readAll();
    // While off, nothing more is taken from the system, so a sending peer is slowed down
    // by TCP itself. On at start and after each accept.
    void setReading(bool on);
    bool isReading() const { return m_reading; }

    // Queues the bytes (shared, not copied); they go out in order as the peer reads.
    // False when the socket is not connected.
    bool send(const QByteArray& data);
    // Bytes sent but not yet taken by the system.
    qint64 bytesQueued() const;
    // Bytes the system has taken for this connection since it was accepted.
    qint64 bytesTaken() const;
    // drained() is emitted each time the queue falls from above this mark to at most it.
    void setDrainMark(qint64 bytes);

    // Closes at once: what the system does not take immediately is dropped. Never reports
    // peerClosed.
    void close();

signals:
    void dataArrival(qint64 bytesTotal);
    // The connection ended from the other side (or failed); the socket needs close().
    void peerClosed();
    void drained();

private:
    void takeArrivals();
    // Reads one piece; false at the end of the connection or on an error.
    bool readPiece();

    int m_descriptor = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<detail::Outbox> m_outbox;
    QByteArray m_received;
    QString m_remoteHostIP;
    quint16 m_remotePort = 0;
    bool m_reading = true;
    bool m_peerClosedReported = false;
};

} // namespace platform
