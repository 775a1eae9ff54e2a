// The server window's texts and the lines it writes into its list, log and receive box.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tcptool {

namespace text {
inline const QString Caption = QStringLiteral("TCP Server");
inline const QString PortLabel = QStringLiteral("监听端口");
inline const QString DefaultPort = QStringLiteral("8899");
inline const QString ListenButton = QStringLiteral("监  听");
inline const QString ReceiveStart = QStringLiteral("消息显示区\r\n");
inline const QString RelayCheck = QStringLiteral("客户端转发功能");
inline const QString LogStart = QStringLiteral("日志区\r\n");
inline const QString ClientListLabel = QStringLiteral("客户端列表");
inline const QString DefaultSendText = QStringLiteral("Send TCP Server");
inline const QString SendButton = QStringLiteral("发 送");
inline const QString NoClient = QStringLiteral("没有客户端连接，不能发送！");
inline const QString NoSelection = QStringLiteral("未选择客户端，不能发送！");
inline const QString Refused = QStringLiteral("0");
} // namespace text

// "12连接请求", "3接受请求", "3close".
QString requestLogLine(qintptr requestId);
QString acceptLogLine(int slot);
QString closeLogLine(int slot);
// A client that took no byte of what waited for it for the stall time.
QString stallLogLine(int slot, int stallTimeoutMs);

// "192.168.0.7 : 50123"
QString clientListLine(const QString& address, quint16 port);
// "2: 192.168.0.7: 50123: abc", with the data decoded for display; the label is the line
// up to the data.
QString receivedLabel(int slot, const QString& address, quint16 port);
QString receivedLine(int slot, const QString& address, quint16 port, const QByteArray& data);

// The system's 8-bit code page; what does not decode shows as replacement characters.
QString decodeForDisplay(const QByteArray& data);
QByteArray encodeForSending(const QString& text);

// A whole number from 1 to 65535; otherwise nullopt and, if given, the reason.
std::optional<quint16> parseListenPort(const QString& text, QString* reason = nullptr);
// errorNumber: the system's reason (errno).
QString listenFailedMessage(quint16 port, int errorNumber);

} // namespace tcptool
