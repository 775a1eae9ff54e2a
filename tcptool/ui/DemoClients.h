// Three simulated clients for the demo, on loopback: a sensor that reports a reading now
// and then (relayed by the server to the other two), a panel that sends its status, and a
// logger that reads what is relayed to it and says how much it got. They stop by
// themselves after a number of rounds.
#pragma once

#include <QObject>
#include <QTimer>

#include <array>

namespace tcptool {

class DemoClients : public QObject {
    Q_OBJECT
public:
    static constexpr int Rounds = 200;
    static constexpr int RoundMs = 700;

    explicit DemoClients(quint16 port, int roundMs = RoundMs, QObject* parent = nullptr);
    ~DemoClients() override;
    DemoClients(const DemoClients&) = delete;
    DemoClients& operator=(const DemoClients&) = delete;

    // The clients that connected.
    int connectedCount() const;
    // Bytes the logger has read so far.
    qint64 loggerReceived() const { return m_loggerReceived; }

private:
    void round();
    void say(int client, const QByteArray& line);
    // Reads what waits for a client; the byte count.
    qint64 drain(int client);
    void closeAll();

    std::array<int, 3> m_fds{-1, -1, -1};
    QTimer m_timer;
    int m_round = 0;
    qint64 m_loggerReceived = 0;
};

} // namespace tcptool
