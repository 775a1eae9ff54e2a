// The 28-byte configuration record of a single-port module, the 31-byte serial frame
// around it, and the conversion between the record and the texts of the window's
// parameter area. No widgets here: the window copies its controls into a ParameterArea
// and back.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <span>

namespace modsetup {

class LangTable;

inline constexpr int ConfigRecordSize = 28;
inline constexpr int ConfigFrameSize = 31;
using ConfigRecord = std::array<quint8, ConfigRecordSize>;
using ConfigFrame = std::array<quint8, ConfigFrameSize>;

inline constexpr quint8 FrameHead = 0x55;
inline constexpr quint8 WriteConfigCode = 0xBA;
inline constexpr quint8 ConfigAnswerCode = 0xBB;
inline constexpr quint8 ConfigAnswerCodeAlt = 0xBC;
inline constexpr int FrameRecordOffset = 2;
inline constexpr int FrameChecksumOffset = 30;

// One entry of a drop-down list: its text and its item data.
struct ListItem {
    const char* text;
    int data;
};

// Combo_workmod: the item index is the work-mode byte.
inline constexpr std::array<const char*, 4> WorkModeItems{"UDP Mode", "TCP Client", "UDP Server",
                                                          "TCP Server"};
inline constexpr int TcpServerMode = 3;
// Combo1, Combo2, Combo3 in this order; the item data are the bit codes of the format byte.
inline constexpr std::array<ListItem, 5> ParityItems{
    {{"NONE", 0}, {"ODD", 1}, {"EVEN", 3}, {"MARK", 5}, {"SPACE", 7}}};
inline constexpr std::array<ListItem, 4> DataBitsItems{
    {{" 5", 0}, {" 6", 1}, {" 7", 2}, {" 8", 3}}};
inline constexpr std::array<ListItem, 2> StopBitsItems{{{" 1", 0}, {" 2", 1}}};

// The item data of the selected item of Combo1 (parity), Combo2 (data bits) and Combo3
// (stop bits). Read from the lists: nullopt when no item is selected. Given to the lists
// (setcomset): nullopt leaves that list unchanged.
struct SerialFormat {
    std::optional<int> parity;
    std::optional<int> dataBits;
    std::optional<int> stopBits;
    bool operator==(const SerialFormat&) const = default;
};

// Check_flag(0) .. Check_flag(7).
using WorkFlags = std::array<bool, 8>;

// Serial-format byte from the three lists; nullopt when a list has no selection.
std::optional<quint8> getcomset(const SerialFormat& format);
// The item data each list selects for a format byte; a parity code without an item
// (2, 4, 6) gives nullopt. Bits 6 and 7 are ignored.
SerialFormat setcomset(quint8 formatByte);

quint8 getWorkFlag(const WorkFlags& flags);
WorkFlags setWorkFlag(quint8 flagByte);

// The parameter area as texts and selections; the defaults are the window's design
// values (those "load defaults" restores).
struct ParameterArea {
    QString moduleIp = QStringLiteral("192.168.0.7");     // Textsets(0)
    QString subnetMask = QStringLiteral("255.255.255.0"); // Textsets(1)
    QString gateway = QStringLiteral("192.168.0.201");    // Textsets(2)
    QString baudRate = QStringLiteral("115200");          // Textsets(3)
    QString ownPort = QStringLiteral("20108");            // Textsets(4)
    QString targetIp = QStringLiteral("192.168.0.201");   // Textsets(5)
    QString targetPort = QStringLiteral("8234");          // Textsets(6)
    int workMode = 1;                                     // Combo_workmod item index, -1: none
    SerialFormat serialFormat = setcomset(3);
    QString deviceId = QStringLiteral("0"); // Text_id
    WorkFlags workFlags = setWorkFlag(4);
    bool operator==(const ParameterArea&) const = default;
};

// The leading decimal number of a text after any blanks: digits with an optional fraction
// ("12.6abc" is 12.6, "70000x" is 70000; no leading digit gives 0). Every box of the window
// that takes a number reads it so.
double leadingNumber(const QString& text);

// Four bytes of an IPv4 text, last number first. Each of the first four parts counts by
// its leading decimal digits after any blanks (none gives 0); parts after the fourth are ignored.
// nullopt for fewer than four parts or a part above 255.
std::optional<std::array<quint8, 4>> Getipbuf(const QString& text);
// A number text as a signed 32-bit integer (a fraction taken to the nearest integer),
// least significant byte first; nullopt when the text is not a number or out of range.
std::optional<std::array<quint8, 4>> Getstringbuf(const QString& text);
// Dotted text of four bytes at offset, the byte at the highest offset first.
QString getipstr(std::span<const quint8> frame, int offset);
// Copies bytes into frame from offset on; bytes that would fall beyond the end are dropped.
void Fill(std::span<quint8> frame, std::span<const quint8> bytes, int offset);

// Sum of the bytes modulo 256.
quint8 checksum(std::span<const quint8> bytes);

// The write frame (0x55 0xBA, record, checksum) from the parameter area. nullopt, with the
// reason in error, when an IP text has fewer than four parts or a part above 255, a port,
// baud rate or device ID is empty, not a number, negative or too large for its field, or
// the work mode or a serial list has no selection.
std::optional<ConfigFrame> makecfgbuf(const ParameterArea& area, QString* error = nullptr);

// Whether a received frame passes: the sum of bytes 2..29 equals byte 30, or the sum of
// bytes 2..30 equals byte 31.
bool frameAccepted(const QByteArray& frame);

// Puts the record at bytes 2..29 of frame into area (a work mode above 3 and a parity code
// without an item leave those selections as they were). With verify the frame must pass
// frameAccepted first; false, area unchanged, when it does not or it is shorter than 30
// bytes.
bool showcfg(const QByteArray& frame, bool verify, ParameterArea& area);

// A frame carrying record (head 0x55 0xBC, checksum at byte 30), as a LAN record is shown.
QByteArray frameOfRecord(const ConfigRecord& record);
ConfigRecord recordOfFrame(const ConfigFrame& frame);
QByteArray toByteArray(std::span<const quint8> bytes);

// makecfgbuf's log line (appended): the text of lang_canshu and the 31 bytes in hexadecimal.
QString frameLogText(const ConfigFrame& frame, const LangTable& lang);
// showcfg's log text (replacing the log): a line break, the text of lang_configStr and
// bytes 2..29 in hexadecimal.
QString recordLogText(const QByteArray& frame, const LangTable& lang);

} // namespace modsetup
