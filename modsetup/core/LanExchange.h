// modsetup's LAN exchange on UDP port 1500: the datagrams, and the search, LAN write and
// reset-all with their 2000 ms reply window. Modules are addressed by the MAC address
// inside each broadcast, never by IP address, so modules of another subnet are reached.
// The window wires the signals to its controls and the operation log.
#pragma once

#include "ConfigRecord.h"
#include "Hex_Bin.h"
#include "Module_Lang.h"

#include "Ipv4Address.h"
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

namespace platform {
class UdpNetwork;
class UdpSocket;
struct Datagram;
} // namespace platform

namespace modsetup {

inline constexpr quint16 ModulePort = 1500;
inline constexpr int ReplyWindowMs = 2000;
inline constexpr int SearchReplySize = 35;
inline constexpr int ReplyRecordOffset = 7;
inline constexpr int PortInUseErrorNumber = 10048;
inline constexpr int PasswordFieldSize = 6; // also the length limit of the password boxes

using MacAddress = std::array<quint8, 6>;

QByteArray searchRequest(); // "1234567890" four times
QByteArray resetRequest();  // the first 39 of those digits
// The first six characters in code page 936 (never a split character), 0 where there is none.
QByteArray passwordField(const QString& password);
QByteArray NetSetDatagram(const MacAddress& mac, const QString& oldPassword,
                          const ConfigRecord& record);
// The module's own configuration written back: answer bytes 0..5 and 7..27 (0 where the
// answer is shorter), the old and the new password.
QByteArray ResetSetDatagram(const QByteArray& answer, const QString& oldPassword,
                            const QString& newPassword);

// "192.168.0.7 : 00D01A2B3C4D": answer byte 0 always shows as 00.
QString rowText(const platform::Ipv4Address& sender, const QByteArray& answer);
// "00-D0-1A-2B-3C-4D".
QString macLine(const QByteArray& answer);
// "Ver4.13" for version byte 0x4D; nullopt when the answer has no byte 6 or it is below 2.
std::optional<QString> versionText(const QByteArray& answer);
// The record of a full 35-byte answer.
std::optional<ConfigRecord> answerRecord(const QByteArray& answer);
// The IP text and MAC of a row text; nullopt when it is not a module row.
struct RowAddress {
    QString ip;
    MacAddress mac{};
};
std::optional<RowAddress> parseRowText(const QString& row);

class LanExchange : public QObject {
    Q_OBJECT
public:
    // logFilePath: log.txt, appended in reset mode.
    LanExchange(platform::UdpNetwork& network, const LangTable& lang, QString logFilePath,
                QObject* parent = nullptr);
    ~LanExchange() override;

    void setAutoRead(bool on) { m_autoRead = on; } // Check_autoread

    // Command_search, MenuLanSearch.
    void search();
    // Command_netset. listRow: the selected row of List1 (0 is the header; below 1 means
    // no module row is selected).
    void netSet(int listRow, const ParameterArea& area, const QString& oldPassword);
    // Command_reset and the daily reset.
    void resetAll(const QString& oldPassword, const QString& newPassword);

    // Module rows of List1 (List1 row i + 1 is module row i).
    int moduleRowCount() const { return static_cast<int>(m_rows.size()); }
    QString moduleRowText(int moduleRow) const;
    // The record of List1 row listRow, nullopt for the header or a row without one.
    std::optional<ConfigRecord> recordOfListRow(int listRow) const;

    bool resetMode() const { return m_resetMode; }
    bool skipNextReply() const { return m_skipNextReply; }
    bool foundAny() const { return m_foundAny; }
    bool replyWindowOpen() const { return m_replyWindow.isActive(); }

    // Test hook: ends the reply window now, as the timer does.
    void endReplyWindow();

signals:
    void logged(const QString& text, modsetup::LogMode mode);
    // List1 emptied and its header row added (text of lang_List1_AddItem).
    void listCleared();
    // A module row appended to List1; List1 row 1 is to be selected.
    void rowListed(const QString& rowText);
    // Textmac emptied; a line (and a line break) appended to Textmac.
    void macsCleared();
    void macListed(const QString& line);
    // Label_ver.
    void versionShown(const QString& text);
    // Automatic reading: the record (as a frame) of the selected row, to be shown by
    // showcfg without verification.
    void recordToShow(const QByteArray& frame);
    void searchEnabled(bool enabled); // Command_search
    void resetEnabled(bool enabled);  // Command_reset
    // The port-in-use message box (OK and Cancel; the choice is not used).
    void messageBoxRequested(const QString& text);

private:
    struct SendFailure {
        bool portInUse = false;
        QString reason;
    };
    std::optional<SendFailure> broadcast(const QByteArray& datagram);
    void reportFailure(const SendFailure& failure, const QString& portInUseKey);
    void onDatagram(const platform::Datagram& datagram);
    void listAnswer(const QString& row, const QByteArray& answer);
    void answerInResetMode(const QString& row, const QByteArray& answer);
    // A line of log.txt; when it cannot be written, the operation log says so.
    void appendToLogFile(const QString& line);
    void clearRows();

    platform::UdpNetwork& m_network;
    const LangTable& m_lang;
    QString m_logFilePath;
    std::unique_ptr<platform::UdpSocket> m_socket;
    QTimer m_replyWindow;
    QList<QString> m_rows;                             // List1 rows 1..n
    QList<std::optional<ConfigRecord>> m_foundRecords; // one per row
    QSet<QByteArray> m_answeredMacs;                   // per reset window
    QString m_oldPassword;                             // of the running reset
    QString m_newPassword;
    bool m_autoRead = true;
    bool m_skipNextReply = false;
    bool m_foundAny = false;
    bool m_resetMode = false;
};

} // namespace modsetup
