// The server window's texts in both languages and the lines it writes into its list, log
// and receive box.
#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <optional>

namespace tcptool {

enum class Language { Chinese, English };

// Chinese under a Chinese locale, English otherwise.
Language languageOf(const QLocale& locale);
// The language every text below is given in; at start the system locale's.
Language language();
void setLanguage(Language language);

// One text of the table, in both languages; call it for the text in the current language.
struct Bilingual {
    const char16_t* chinese;
    const char16_t* english;
    QString operator()() const;
};

namespace text {
inline constexpr Bilingual Caption{u"TCP Server", u"TCP Server"};
inline constexpr Bilingual PortLabel{u"监听端口", u"Port"};
inline const QString DefaultPort = QStringLiteral("8899");
inline constexpr Bilingual ListenButton{u"监  听", u"Listen"};
inline constexpr Bilingual ReceiveStart{u"消息显示区\r\n", u"Messages\r\n"};
inline constexpr Bilingual RelayCheck{u"客户端转发功能", u"Relay between clients"};
inline constexpr Bilingual LogStart{u"日志区\r\n", u"Log\r\n"};
inline constexpr Bilingual ClientListLabel{u"客户端列表", u"Clients"};
inline const QString DefaultSendText = QStringLiteral("Send TCP Server");
inline constexpr Bilingual SendButton{u"发 送", u"Send"};
inline constexpr Bilingual NoClient{u"没有客户端连接，不能发送！",
                                    u"No client is connected, so there is nothing to send to."};
inline constexpr Bilingual NoSelection{u"未选择客户端，不能发送！",
                                       u"No client is selected: select one in the client list."};
inline const QString Refused = QStringLiteral("0");
// Added to the window after the first ones.
inline constexpr Bilingual StopButton{u"停  止", u"Stop"};
inline constexpr Bilingual SendAllButton{u"全部发送", u"Send to all"};
inline constexpr Bilingual HexSendCheck{u"Hex 发送", u"Hex send"};
inline constexpr Bilingual HexViewCheck{u"Hex 显示", u"Hex view"};
inline constexpr Bilingual TimeCheck{u"时间", u"Time"};
inline constexpr Bilingual SaveButton{u"保存...", u"Save..."};
inline constexpr Bilingual ClearButton{u"清除", u"Clear"};
inline constexpr Bilingual LogFileCheck{u"记录文件...", u"Log file..."};
inline constexpr Bilingual RawCheck{u"原始字节", u"Raw bytes"};
inline constexpr Bilingual SaveTitle{u"保存接收的数据", u"Save received data"};
inline constexpr Bilingual LogFileTitle{u"接收数据记录文件", u"Log file for received data"};
inline constexpr Bilingual StoppedListening{u"停止监听", u"stopped listening"};
inline constexpr Bilingual LanguageChinese{u"中文", u"中文"};
inline constexpr Bilingual LanguageEnglish{u"English", u"English"};
} // namespace text

// "12连接请求", "3接受请求", "3close"; in English "connection request 12", "client 3 accepted",
// "client 3 closed".
QString requestLogLine(qintptr requestId);
QString acceptLogLine(int slot);
QString closeLogLine(int slot);
// A client that took no byte of what waited for it for the stall time.
QString stallLogLine(int slot, int stallTimeoutMs);

// "192.168.0.7 : 50123"
QString clientListLine(const QString& address, quint16 port);
// "1023 B", "12.5 KiB", "640 MiB": at most four digits, so a counter keeps to a short width.
QString shortByteCount(qint64 bytes);
// Bytes received from and sent to a client, short, for its line in the client list.
QString clientCountersLine(qint64 received, qint64 sent);
// The same counts in whole bytes, for the line's tooltip.
QString clientCountersInBytes(qint64 received, qint64 sent);
// "2: 192.168.0.7: 50123: abc", with the data decoded for display; the label is the line
// up to the data.
QString receivedLabel(int slot, const QString& address, quint16 port);
QString receivedLine(int slot, const QString& address, quint16 port, const QByteArray& data);

// The system's 8-bit code page; what does not decode shows as replacement characters.
QString decodeForDisplay(const QByteArray& data);
QByteArray encodeForSending(const QString& text);

// A whole number from 1 to 65535; otherwise nullopt and, if given, the reason.
std::optional<quint16> parseListenPort(const QString& text, QString* reason = nullptr);
// errorNumber: the system's reason (errno). For a port in use, holder names the program
// that listens on it, when the system tells.
QString listenFailedMessage(quint16 port, int errorNumber, const QString& holder = {});

// A text for the hex send box that is not hexadecimal: position counts from 1; a position
// past the end means half a byte is missing.
QString badHexMessage(const QString& text, qsizetype position);
QString savedMessage(qint64 bytes, const QString& path);
QString fileFailedMessage(const QString& path, const QString& reason);
QString recordFullMessage(qint64 limit);
// The file that keeps the place of the window opened last could not be written.
QString placeNotKeptMessage(const QString& path, const QString& reason);

} // namespace tcptool
