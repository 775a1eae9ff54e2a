// A module port in work mode TCP Server opened as a local serial device: devcfg starts a
// ttybridge for it (a separate process, which goes on running after devcfg closes) and
// learns the device from the bridge's JSON status lines.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace devcfg {

class LocalSerialPorts : public QObject {
    Q_OBJECT
public:
    // program: the ttybridge to start; empty finds it beside devcfg or on the PATH.
    explicit LocalSerialPorts(const QString& program = {}, QObject* parent = nullptr);

    // Starts a bridge to host:port; opened() or failed() follows within a few seconds.
    void open(const QString& host, quint16 port);
    // "HOST:PORT -> DEVICE" of each bridge started in this run.
    QStringList running() const { return m_running; }

signals:
    void opened(const QString& device);
    void failed(const QString& reason);

private:
    void checkStatus();

    QString m_program;
    QStringList m_running;
    QString m_statusFile;
    QString m_logFile;
    QString m_endpoint;
    QTimer m_poll;
    int m_polls = 0;
};

} // namespace devcfg
