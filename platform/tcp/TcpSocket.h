// The TCP seam of the suite: a listener that reports each connection request with an id
// (the new connection's descriptor) and lets the program accept it into a socket of its
// choice or refuse it, and a connected socket with data-arrival and peer-close events.
// Both are IPv4 only and report on the thread that owns them; what a socket sends is handed
// to the system by a few shared worker threads.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QTcpServer;
class QTcpSocket;

namespace platform {

namespace detail {
class Outbox;
}

// The socket states a program can see; the numbers are the classic socket-control ones.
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

    // Listens on every local IPv4 address. On failure returns false and, if given, a
    // reason such as "The bound address is already in use".
    bool listen(quint16 port, QString* error = nullptr);
    quint16 localPort() const;

    // Ends a request without accepting it: the client sees its connection closed.
    static void refuse(qintptr requestId);

signals:
    // Every request must be accepted (TcpSocket::accept) or refused before the handler
    // returns; the id is valid only until then.
    void connectionRequest(qintptr requestId);

private:
    class Server;
    std::unique_ptr<Server> server_;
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
    QString remoteHostIP() const { return remoteHostIP_; }
    quint16 remotePort() const { return remotePort_; }

    // Everything received and not yet read.
    QByteArray readAll();

    // Queues the bytes (shared, not copied); they go out in order as the peer reads.
    // False when the socket is not connected.
    bool send(const QByteArray& data);
    // Bytes sent but not yet taken by the system.
    qint64 bytesQueued() const;

    // Closes at once: what the system does not take immediately is dropped. Never reports
    // peerClosed.
    void close();

signals:
    void dataArrival(qint64 bytesTotal);
    // The connection ended from the other side (or failed); the socket needs close().
    void peerClosed();

private:
    void onStateChanged();

    QTcpSocket* socket_;
    std::unique_ptr<detail::Outbox> outbox_;
    QString remoteHostIP_;
    quint16 remotePort_ = 0;
    bool closing_ = false;
    bool peerClosedReported_ = false;
};

} // namespace platform
