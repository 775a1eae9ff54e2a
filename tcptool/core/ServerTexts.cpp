#include "ServerTexts.h"

#include <algorithm>

namespace tcptool {

QString requestLogLine(qintptr requestId) {
    return QString::number(requestId) + QStringLiteral("连接请求");
}

QString acceptLogLine(int slot) {
    return QString::number(slot) + QStringLiteral("接受请求");
}

QString closeLogLine(int slot) {
    return QString::number(slot) + QStringLiteral("close");
}

QString stallLogLine(int slot, int stallTimeoutMs) {
    return QStringLiteral("%1：%2 秒未接收任何数据，断开").arg(slot).arg(stallTimeoutMs / 1000.0);
}

QString clientListLine(const QString& address, quint16 port) {
    return address + QStringLiteral(" : ") + QString::number(port);
}

QString receivedLabel(int slot, const QString& address, quint16 port) {
    return QString::number(slot) + QStringLiteral(": ") + address + QStringLiteral(": ") +
           QString::number(port) + QStringLiteral(": ");
}

QString receivedLine(int slot, const QString& address, quint16 port, const QByteArray& data) {
    return receivedLabel(slot, address, port) + decodeForDisplay(data);
}

QString decodeForDisplay(const QByteArray& data) {
    return QString::fromLocal8Bit(data);
}

QByteArray encodeForSending(const QString& text) {
    return text.toLocal8Bit();
}

std::optional<quint16> parseListenPort(const QString& text, QString* reason) {
    bool isNumber = false;
    const QString trimmed = text.trimmed();
    const int port = trimmed.toInt(&isNumber, 10);
    const bool digitsOnly =
        !trimmed.isEmpty() &&
        std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (isNumber && digitsOnly && port >= 1 && port <= 65535)
        return static_cast<quint16>(port);
    if (reason)
        *reason = QStringLiteral("监听端口“%1”无效：端口须为 1 到 65535 之间的整数。").arg(text);
    return std::nullopt;
}

QString listenFailedMessage(quint16 port, int errorNumber) {
    return QStringLiteral("无法监听端口 %1：%2").arg(port).arg(qt_error_string(errorNumber));
}

} // namespace tcptool
