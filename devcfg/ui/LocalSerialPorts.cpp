/*
 * Starts a detached ttybridge process for a host and port and finds out which local device it
 * made. open() sends the bridge's output to a status file, and a timer has checkStatus() read that
 * file until a device is named or the polls run out. The status file, endpoint and poll count
 * belong to the latest open().
 */
#include "LocalSerialPorts.h"

#include "untLang.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

namespace devcfg {

namespace {

constexpr int PollInterval = 100;
// 50 polls of 100 ms give the bridge about 5 seconds.
constexpr int PollsBeforeGivingUp = 50;

QString findBridge() {
    // A bridge in the program's own folder wins over one on the PATH; if neither exists the result
    // is empty and open() reports it.
    const QString beside = QStandardPaths::findExecutable(QStringLiteral("ttybridge"),
                                                          {QCoreApplication::applicationDirPath()});
    return beside.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("ttybridge")) : beside;
}

// Where the bridge's status lines go: kept for the user to read, one file per port.
QString statusFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return base + QStringLiteral("/ttybridge");
}

} // namespace

LocalSerialPorts::LocalSerialPorts(const QString& program, QObject* parent)
    : QObject(parent), m_program(program.isEmpty() ? findBridge() : program) {
    m_poll.setInterval(PollInterval);
    connect(&m_poll, &QTimer::timeout, this, &LocalSerialPorts::checkStatus);
}

void LocalSerialPorts::open(const QString& host, quint16 port) {
    if (m_program.isEmpty()) {
        emit failed(GetLangText(QStringLiteral("lang_Hint_NoBridge")));
        return;
    }
    m_endpoint = QStringLiteral("%1:%2").arg(host).arg(port);
    QDir().mkpath(statusFolder());
    m_statusFile = QStringLiteral("%1/%2-%3.status").arg(statusFolder(), host).arg(port);
    // A status file left by an earlier bridge to the same endpoint would otherwise be read as this
    // one's answer.
    QFile::remove(m_statusFile);
    QProcess bridge;
    bridge.setProgram(m_program);
    bridge.setArguments({m_endpoint, QStringLiteral("--json-status")});
    bridge.setStandardInputFile(QProcess::nullDevice());
    // The bridge outlives this QProcess object, so its output goes to files instead of pipes that
    // would close with it.
    bridge.setStandardOutputFile(m_statusFile);
    m_logFile = QStringLiteral("%1/%2-%3.log").arg(statusFolder(), host).arg(port);
    bridge.setStandardErrorFile(m_logFile);
    if (!bridge.startDetached()) {
        emit failed(GetLangText(QStringLiteral("lang_Hint_BridgeFailed")) + m_program +
                    QStringLiteral(" (") + bridge.errorString() + QLatin1Char(')'));
        return;
    }
    m_polls = 0;
    m_poll.start();
}

void LocalSerialPorts::checkStatus() {
    QFile status(m_statusFile);
    if (status.open(QIODevice::ReadOnly)) {
        // Only the first line counts. While it is empty or half written it does not parse, the
        // device stays empty, and the next poll tries again.
        const QJsonObject started = QJsonDocument::fromJson(status.readLine()).object();
        const QString device = started.value(QStringLiteral("device")).toString();
        if (!device.isEmpty()) {
            m_poll.stop();
            m_running << QStringLiteral("%1 -> %2").arg(m_endpoint, device);
            emit opened(device);
            return;
        }
    }
    if (++m_polls >= PollsBeforeGivingUp) {
        m_poll.stop();
        emit failed(GetLangText(QStringLiteral("lang_Hint_BridgeFailed")) + m_logFile);
    }
}

} // namespace devcfg
