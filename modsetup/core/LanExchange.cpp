#include "LanExchange.h"

#include "CodePage.h"
#include "UdpSocket.h"

#include <QStringList>

namespace modsetup {

namespace {

const QByteArray Digits("1234567890");
// Must stay a prefix of Digits: onDatagram recognises search and reset requests by it and does not
// list them as modules.
const QByteArray OwnRequestStart("123456");
const QString RowSeparator = QStringLiteral(" : ");

constexpr int MacSize = 6;
constexpr int VersionAt = 6;
constexpr int ResetRecordPart = 20; // record bytes 0..19: addresses, ports, mode, baud rate
// 6 MAC bytes + 6 old password + 20 record bytes + 6 new password + 1 record byte = 39.
constexpr int ResetSetSize = 39;

platform::Ipv4Address broadcastAddress() {
    return platform::Ipv4Address(platform::Ipv4Address::Broadcast);
}

// Reads past the end give 0, so callers can format short answers without checking sizes. The cast
// keeps bytes such as 0xD0 from turning negative where char is signed.
quint8 byteAt(const QByteArray& bytes, int at) {
    return at < bytes.size() ? static_cast<quint8>(bytes[at]) : 0;
}

QByteArray answerMac(const QByteArray& answer) {
    return answer.left(MacSize);
}

} // namespace

QByteArray searchRequest() {
    return Digits.repeated(4);
}

QByteArray resetRequest() {
    return Digits.repeated(4).left(39);
}

// Cutting to six characters is not enough, since a character can take two bytes in code page 936:
// four such characters need 8 bytes, and the limited conversion keeps three. The result has a
// fixed width because the fields after it sit at fixed offsets; "abc" is followed by three zero
// bytes.
QByteArray passwordField(const QString& password) {
    QByteArray field =
        platform::toCp936Limited(password.left(PasswordFieldSize), PasswordFieldSize);
    field.resize(PasswordFieldSize, '\0');
    return field;
}

// The layout is MAC at 0..5, password at 6..11 and record at 12..39, 40 bytes in all, the same
// length as the search request.
QByteArray NetSetDatagram(const MacAddress& mac, const QString& oldPassword,
                          const ConfigRecord& record) {
    return toByteArray(mac) + passwordField(oldPassword) + toByteArray(record);
}

QByteArray ResetSetDatagram(const QByteArray& answer, const QString& oldPassword,
                            const QString& newPassword) {
    QByteArray datagram(ResetSetSize, '\0');
    for (int i = 0; i < MacSize; ++i)
        datagram[i] = static_cast<char>(byteAt(answer, i));
    datagram.replace(6, PasswordFieldSize, passwordField(oldPassword));
    for (int i = 0; i < ResetRecordPart; ++i)
        datagram[12 + i] = static_cast<char>(byteAt(answer, ReplyRecordOffset + i));
    // The new password splits the record: bytes 0..19 stand before it at 12..31, and byte 20,
    // which is answer byte 27, follows it at 38. Record bytes 21..27 are not sent.
    datagram.replace(32, PasswordFieldSize, passwordField(newPassword));
    datagram[38] = static_cast<char>(byteAt(answer, ReplyRecordOffset + ResetRecordPart));
    return datagram;
}

QString rowText(const platform::Ipv4Address& sender, const QByteArray& answer) {
    QString row = sender.toString() + RowSeparator + QStringLiteral("00");
    for (int i = 1; i < MacSize; ++i)
        row += hexstr(byteAt(answer, i), 2);
    return row;
}

QString macLine(const QByteArray& answer) {
    QString line = QStringLiteral("00");
    for (int i = 1; i < MacSize; ++i)
        line += QLatin1Char('-') + hexstr(byteAt(answer, i), 2);
    return line;
}

std::optional<QString> versionText(const QByteArray& answer) {
    if (answer.size() <= VersionAt || byteAt(answer, VersionAt) < 2)
        return std::nullopt;
    const quint8 version = byteAt(answer, VersionAt);
    // For 0x4D the high half gives character 48 + 4, which is "4", and the low half is written in
    // decimal as 13.
    return QStringLiteral("Ver") + QChar(48 + (version >> 4)) + QLatin1Char('.') +
           QString::number(version & 0x0F);
}

std::optional<ConfigRecord> answerRecord(const QByteArray& answer) {
    if (answer.size() != SearchReplySize)
        return std::nullopt;
    ConfigRecord record{};
    for (int i = 0; i < ConfigRecordSize; ++i)
        record[i] = byteAt(answer, ReplyRecordOffset + i);
    return record;
}

std::optional<RowAddress> parseRowText(const QString& row) {
    const QStringList parts = row.split(RowSeparator);
    if (parts.size() != 2 || parts[1].size() != 2 * qsizetype(MacSize))
        return std::nullopt;
    RowAddress address{parts[0], {}};
    for (qsizetype i = 0; i < MacSize; ++i) {
        bool ok = false;
        address.mac[i] = static_cast<quint8>(parts[1].mid(2 * i, 2).toUInt(&ok, 16));
        if (!ok)
            return std::nullopt;
    }
    return address;
}

LanExchange::LanExchange(platform::UdpNetwork& network, const LangTable& lang, QString logFilePath,
                         QObject* parent)
    : QObject(parent), m_network(network), m_lang(lang), m_logFilePath(std::move(logFilePath)) {
    m_replyWindow.setSingleShot(true);
    // Calling start() while the window is open begins the full 2000 ms again.
    m_replyWindow.setInterval(ReplyWindowMs);
    connect(&m_replyWindow, &QTimer::timeout, this, &LanExchange::endReplyWindow);
}

// Defined here because the header only forward-declares UdpSocket, and unique_ptr needs the
// complete type to delete it.
LanExchange::~LanExchange() = default;

QString LanExchange::moduleRowText(int moduleRow) const {
    return m_rows.value(moduleRow);
}

std::optional<ConfigRecord> LanExchange::recordOfListRow(int listRow) const {
    // value() returns nullopt for an index out of range, so the header row (0 - 1 = -1) needs no
    // check of its own.
    return m_foundRecords.value(listRow - 1);
}

// The socket is bound once and kept, so answers queued on it survive the next send; it is
// set up again only after a failure.
std::optional<LanExchange::SendFailure> LanExchange::broadcast(const QByteArray& datagram) {
    QString reason;
    if (!m_socket || !m_socket->isBound()) {
        m_socket = m_network.createSocket();
        connect(m_socket.get(), &platform::UdpSocket::received, this, &LanExchange::onDatagram);
        if (!m_socket->bind(ModulePort, &reason)) {
            m_socket.reset();
            // The port-in-use case is recognised by the wording of the reason text, so this test
            // depends on that wording.
            return SendFailure{reason.contains(QStringLiteral("in use")), reason};
        }
    }
    if (m_socket->send(datagram, broadcastAddress(), ModulePort, &reason))
        return std::nullopt;
    // Dropping the socket makes the next call create and bind a new one.
    m_socket.reset();
    return SendFailure{false, reason};
}

// A port in use opens the message box only when the caller names a text for it. With an empty key
// it becomes a log line like other failures, with 10048 in front of the reason.
void LanExchange::reportFailure(const SendFailure& failure, const QString& portInUseKey) {
    if (failure.portInUse && !portInUseKey.isEmpty()) {
        emit messageBoxRequested(m_lang.getlang(portInUseKey) + timeText());
        return;
    }
    const QString number =
        failure.portInUse ? QString::number(PortInUseErrorNumber) + QLatin1Char(' ') : QString();
    emit logged(m_lang.getlang(QStringLiteral("lang_unkonwn_error")) + number + failure.reason +
                    QLatin1Char(' ') + timeText(),
                LogMode::Append);
}

void LanExchange::clearRows() {
    m_rows.clear();
    m_foundRecords.clear();
    emit listCleared();
}

// The request goes out before anything is cleared, so a failed send leaves the previous rows and
// records in place.
void LanExchange::search() {
    if (const auto failure = broadcast(searchRequest())) {
        m_skipNextReply = false;
        m_resetMode = false;
        reportFailure(*failure, QStringLiteral("lang_searchPortInuse"));
        return;
    }
    emit macsCleared();
    emit logged(m_lang.getlang(QStringLiteral("lang_search_lan")), LogMode::Replace);
    emit searchEnabled(false);
    m_replyWindow.start();
    clearRows();
    m_skipNextReply = false;
    // endReplyWindow reports that nothing was found unless listAnswer sets this again.
    m_foundAny = false;
}

void LanExchange::netSet(int listRow, const ParameterArea& area, const QString& oldPassword) {
    // List row 0 is the header, so list row 1 maps to m_rows index 0. A row beyond the list yields
    // an empty text, which parseRowText rejects.
    const auto address = listRow >= 1 ? parseRowText(m_rows.value(listRow - 1)) : std::nullopt;
    if (!address) {
        emit logged(m_lang.getlang(QStringLiteral("lang_SearchChooseFirst")), LogMode::Replace);
        return;
    }
    QString error;
    const auto frame = makecfgbuf(area, &error);
    if (!frame) {
        reportFailure({false, error}, QString());
        return;
    }
    emit logged(frameLogText(*frame, m_lang), LogMode::Append);
    // Only the 28 record bytes go over the LAN; the frame's head and checksum belong to the serial
    // form and are left out.
    if (const auto failure =
            broadcast(NetSetDatagram(address->mac, oldPassword, recordOfFrame(*frame)))) {
        reportFailure(*failure, QString());
        return;
    }
    // Logged as soon as the broadcast is sent, without waiting for an answer from the module.
    emit logged(m_lang.getlang(QStringLiteral("lang_setupSuccess")) + address->ip +
                    m_lang.getlang(QStringLiteral("lang_setupSuccess2")) + timeText(),
                LogMode::Append);
    emit logged(m_lang.getlang(QStringLiteral("lang_newSearchLater")), LogMode::Append);
    emit searchEnabled(false);
    m_replyWindow.start();
    // The next answer that passes the filters still updates the version label but adds no row, so
    // the list stays as the search left it.
    m_skipNextReply = true;
    m_resetMode = false;
}

void LanExchange::resetAll(const QString& oldPassword, const QString& newPassword) {
    if (const auto failure = broadcast(resetRequest())) {
        m_resetMode = false;
        reportFailure(*failure, QStringLiteral("lang_error_10048"));
        return;
    }
    m_resetMode = true;
    m_oldPassword = oldPassword;
    m_newPassword = newPassword;
    m_answeredMacs.clear();
    emit logged(m_lang.getlang(QStringLiteral("lang_search_reset")), LogMode::Replace);
    appendToLogFile(QString(52, QLatin1Char('-')));
    emit resetEnabled(false);
    m_replyWindow.start();
    clearRows();
}

void LanExchange::appendToLogFile(const QString& line) {
    if (const auto failure = appendline(m_logFilePath, line))
        emit logged(m_lang.getlang(QStringLiteral("lang_logFileNotWritten"),
                                   {failure->path, failure->reason}),
                    LogMode::Append);
}

// Closing the window does not close the socket: onDatagram does not look at the timer, so a late
// answer is still listed, but with m_resetMode off it is no longer written back.
void LanExchange::endReplyWindow() {
    m_replyWindow.stop();
    emit searchEnabled(true);
    emit resetEnabled(true);
    if (!m_foundAny) {
        emit logged(QStringLiteral(" "), LogMode::Append);
        emit logged(m_lang.getlang(QStringLiteral("lang_didnotSearch")), LogMode::Append);
        emit logged(m_lang.getlang(QStringLiteral("lang_didnotSearch2")), LogMode::Append);
    }
    m_resetMode = false;
}

void LanExchange::onDatagram(const platform::Datagram& datagram) {
    const QByteArray& answer = datagram.data;
    // A broadcast can come back to the sending host, so datagrams from its own addresses are
    // dropped.
    if (m_network.isOwnAddress(datagram.sender))
        return;
    if (answer.size() < MacSize || answer.startsWith(OwnRequestStart))
        return;
    if (const auto version = versionText(answer))
        emit versionShown(*version);
    const QString row = rowText(datagram.sender, answer);
    if (m_skipNextReply)
        m_skipNextReply = false;
    else
        listAnswer(row, answer);
    if (m_resetMode)
        answerInResetMode(row, answer);
}

void LanExchange::listAnswer(const QString& row, const QByteArray& answer) {
    m_rows.append(row);
    // Appended even when the answer is not 35 bytes long, as nullopt, to keep the record index
    // equal to the row index. A module that answers twice gets two rows.
    m_foundRecords.append(answerRecord(answer));
    emit rowListed(row);
    emit macListed(macLine(answer));
    emit logged(QStringLiteral("\r\n") + m_lang.getlang(QStringLiteral("lang_search_result")) +
                    QString::number(m_rows.size()) +
                    m_lang.getlang(QStringLiteral("lang_search_result2")),
                LogMode::Replace);
    m_foundAny = true;
    // The parameter area follows the selected row (row 1), so a LAN write right after a
    // search sends that module's own record to it.
    if (m_autoRead && m_foundRecords.first())
        emit recordToShow(frameOfRecord(*m_foundRecords.first()));
}

// Only full answers are written back (a short one would write zeros into the module), and
// each module once per reset window (a module that answers every write would loop).
void LanExchange::answerInResetMode(const QString& row, const QByteArray& answer) {
    if (answer.size() != SearchReplySize || m_answeredMacs.contains(answerMac(answer)))
        return;
    m_answeredMacs.insert(answerMac(answer));
    appendToLogFile(resetLogLine(row));
    if (const auto failure = broadcast(ResetSetDatagram(answer, m_oldPassword, m_newPassword)))
        reportFailure(*failure, QString());
}

} // namespace modsetup
