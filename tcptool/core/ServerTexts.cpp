/*
 * Builds the server's messages and list lines from values the caller passes in. Those that exist
 * in both languages go through pick(), which reads one process-wide language setting at the time
 * of the call, so setLanguage() affects later texts and not strings already built. Their
 * placeholders are then filled by arg(). Decoding, encoding and port parsing sit here too; of
 * these, only the reason for a rejected port follows the language.
 */
#include "ServerTexts.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace tcptool {
namespace {

// Set up from the system locale at the first call; the returned reference lets setLanguage() write
// the same variable that language() reads.
Language& currentLanguage() {
    static Language current = languageOf(QLocale::system());
    return current;
}

// Both texts must hold the same placeholders, since the caller fills them without knowing which
// one was picked.
QString pick(const char16_t* chinese, const char16_t* english) {
    return QString::fromUtf16(language() == Language::Chinese ? chinese : english);
}

} // namespace

Language languageOf(const QLocale& locale) {
    return locale.language() == QLocale::Chinese ? Language::Chinese : Language::English;
}

Language language() {
    return currentLanguage();
}

void setLanguage(Language language) {
    currentLanguage() = language;
}

QString Bilingual::operator()() const {
    return pick(chinese, english);
}

QString requestLogLine(qintptr requestId) {
    return pick(u"%1连接请求", u"connection request %1").arg(requestId);
}

QString acceptLogLine(int slot) {
    return pick(u"%1接受请求", u"client %1 accepted").arg(slot);
}

QString closeLogLine(int slot) {
    return pick(u"%1close", u"client %1 closed").arg(slot);
}

QString stallLogLine(int slot, int stallTimeoutMs) {
    // Dividing by 1000.0 keeps fractions: 30000 ms gives 30, 1500 ms gives 1.5.
    return pick(u"%1：%2 秒未接收任何数据，断开", u"client %1 took no data for %2 s, disconnected")
        .arg(slot)
        .arg(stallTimeoutMs / 1000.0);
}

QString clientListLine(const QString& address, quint16 port) {
    return address + QStringLiteral(" : ") + QString::number(port);
}

QString shortByteCount(qint64 bytes) {
    static constexpr const char* units[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    double value = static_cast<double>(bytes);
    int unit = 0;
    // 12800 bytes become 12.5 KiB after one division, while 1023 stay in B. The second condition
    // keeps unit inside the table.
    while (value >= 1024 && unit + 1 < static_cast<int>(std::size(units))) {
        value /= 1024;
        ++unit;
    }
    // Below 100 of a unit one decimal tells more; whole bytes have none.
    const int decimals = unit > 0 && value < 100 ? 1 : 0;
    return QStringLiteral("%1 %2").arg(value, 0, 'f', decimals).arg(QLatin1StringView(units[unit]));
}

QString clientCountersLine(qint64 received, qint64 sent) {
    // One arg() call with both strings fills them in a single pass, so the first one's text is not
    // searched for placeholders.
    return pick(u"收 %1 / 发 %2", u"in %1 / out %2")
        .arg(shortByteCount(received), shortByteCount(sent));
}

QString clientCountersInBytes(qint64 received, qint64 sent) {
    return pick(u"已收 %1 字节，已发 %2 字节", u"received %1 bytes, sent %2 bytes")
        .arg(received)
        .arg(sent);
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

// Uses the same code page as decodeForDisplay(), so that text sent and text shown agree.
QByteArray encodeForSending(const QString& text) {
    return text.toLocal8Bit();
}

std::optional<quint16> parseListenPort(const QString& text, QString* reason) {
    bool isNumber = false;
    const QString trimmed = text.trimmed();
    const int port = trimmed.toInt(&isNumber, 10);
    // toInt() also accepts a sign, so "+8899" is turned away by this test; spaces around the
    // number and leading zeros are accepted. The empty check is needed because all_of() is true
    // for no characters.
    const bool digitsOnly =
        !trimmed.isEmpty() &&
        std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (isNumber && digitsOnly && port >= 1 && port <= 65535)
        return static_cast<quint16>(port);
    // The message quotes the text as typed, before trimming.
    if (reason)
        *reason = pick(u"监听端口“%1”无效：端口须为 1 到 65535 之间的整数。",
                       u"The port “%1” is not valid: enter a whole number from 1 to 65535.")
                      .arg(text);
    return std::nullopt;
}

QString listenFailedMessage(quint16 port, int errorNumber, const QString& holder) {
    // The cases run from the most specific cause to the general one: EACCES on port 1024 or above
    // falls through to the system's own text at the end.
    if (errorNumber == EACCES && port < 1024)
        return pick(u"无法监听端口 %1：低于 1024 的端口只有特权用户才能监听。请选择 1024 "
                    u"或以上的端口。",
                    u"Cannot listen on port %1: ports below 1024 are for privileged users only. "
                    u"Choose a port from 1024 up.")
            .arg(port);
    // The holder is filled in last, so a percent sign in its name is not taken for a placeholder.
    if (errorNumber == EADDRINUSE && !holder.isEmpty())
        return pick(u"无法监听端口 %1：该端口已被程序 %2 占用。请关闭该程序，或选择其他端口。",
                    u"Cannot listen on port %1: the program %2 already uses it. Close that "
                    u"program, or choose another port.")
            .arg(port)
            .arg(holder);
    if (errorNumber == EADDRINUSE)
        return pick(u"无法监听端口 %1：该端口已被其他程序占用（也许是另一个 "
                    u"tcptool）。请关闭该程序，或选择其他端口。",
                    u"Cannot listen on port %1: another program (perhaps another tcptool) "
                    u"already uses it. Close that program, or choose another port.")
            .arg(port);
    return pick(u"无法监听端口 %1：%2", u"Cannot listen on port %1: %2")
        .arg(port)
        .arg(qt_error_string(errorNumber));
}

QString badHexMessage(const QString& text, qsizetype position) {
    // A position past the end has to be handled first, because the second text reads the character
    // at position - 1, which must exist; for the same reason position must be at least 1.
    if (position > text.size())
        return pick(u"发送内容不是完整的十六进制字节：最后一个字节只有一位数字。未发送任何数据。",
                    u"The text to send ends in half a byte: each byte needs two hex digits. "
                    u"Nothing was sent.");
    return pick(u"发送内容不是十六进制：第 %1 个字符“%2”不是十六进制数字（如 48 65 "
                u"6C，可用空格分隔）。未发送任何数据。",
                u"The text to send is not hexadecimal: character %1, “%2”, is not a hex digit "
                u"(write bytes like 48 65 6C, spaces allowed). Nothing was sent.")
        .arg(position)
        .arg(text.at(position - 1));
}

QString savedMessage(qint64 bytes, const QString& path) {
    return pick(u"已保存 %1 字节到 %2", u"saved %1 bytes to %2").arg(bytes).arg(path);
}

QString fileFailedMessage(const QString& path, const QString& reason) {
    return pick(u"无法写入文件 %1：%2。请选择可写的文件夹或释放磁盘空间；已接收的数据未丢失。",
                u"Cannot write the file %1: %2. Choose a folder you can write to, or free disk "
                u"space; nothing received is lost.")
        .arg(path)
        .arg(reason);
}

// Shifting by 20 turns bytes into whole MiB, rounding down: 268435456 gives 256.
QString recordFullMessage(qint64 limit) {
    return pick(u"接收记录已达 %1 MiB，此后的数据不再记入“保存...”；长时间测试请用“记录文件...”。",
                u"The record of received data reached %1 MiB; later data is not kept for "
                u"“Save...”. For long tests use “Log file...”.")
        .arg(limit >> 20);
}

QString placeNotKeptMessage(const QString& path, const QString& reason) {
    return pick(u"无法写入窗口位置文件 %1：%2。原文件已保留；下一个窗口可能开在同一位置。",
                u"Cannot write the window place file %1: %2. The old file was kept; the next "
                u"window may open at the same place.")
        .arg(path)
        .arg(reason);
}

} // namespace tcptool
