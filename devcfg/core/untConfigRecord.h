// The configuration record of a module: the 67-byte base record and the 63-byte port
// records inside the 256-byte image, decoded into the texts and list indexes the panels
// show and encoded back from them. Bytes the panels do not manage are never touched.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace devcfg {

inline constexpr int BaseRecordSize = 67;
inline constexpr int PortRecordSize = 63;
inline constexpr int PortCount = 3;
inline constexpr int ConfigImageSize = BaseRecordSize + PortCount * PortRecordSize; // 256
inline constexpr int TwoPortConfigSize = BaseRecordSize + 2 * PortRecordSize;       // 193

using ConfigImage = std::array<quint8, ConfigImageSize>;

constexpr int PortRecordOffset(int port) {
    return BaseRecordSize + port * PortRecordSize;
}

// Copies the whole configuration reply (193 or 256 bytes) into the image from byte 0.
void StoreConfigReply(ConfigImage& image, const QByteArray& reply);

// Field codecs shared by both records.
// IPv4 stored last octet first: bytes 07 00 A8 C0 are "192.168.0.7".
QString Ipv4FieldToText(const quint8* field);
// Spaces ignored; one to four decimal numbers 0..255 separated by dots, the first into
// the top byte and the last into the bottom one (bytes not reached keep their value).
// Any other text leaves the field whole and returns false.
bool Ipv4TextToField(const QString& text, quint8* field);
// One number of a dotted IPv4 text: one to three digits, 0 to 255; nothing otherwise.
std::optional<quint8> DottedOctet(const QString& number);
// A whole decimal number from -2147483648 to 4294967295 (all that four bytes show) as its
// 32 bits; sign allowed, surrounding blanks ignored.
std::optional<quint32> TextToWholeNumber(const QString& text);
// Code page 936 text up to the first zero byte.
QString CharFieldToText(const quint8* field, int width);
// Cut to width bytes without splitting a two-byte character, zero-padded. A text that
// still reads as what the field holds leaves the field byte for byte: bytes that are not
// valid code page 936 (erased flash, another tool's code page) show as U+FFFD, and
// encoding that back would turn each of them into "?".
void TextToCharField(const QString& text, quint8* field, int width);

// The items of the panels' lists, in list order.
QStringList BaudRateItems(int port);
QStringList ParityItems();
QStringList DataBitsItems();
QStringList StopBitsItems();
QStringList FlowControlItems();
QStringList WorkModeItems();
QStringList ModbusItems();
inline constexpr int TcpStyleCount = 3;
inline constexpr int AddrTypeCount = 2;

enum WorkMode {
    wmUdp,
    wmTcpClient,
    wmUdpServer,
    wmTcpServer,
    wmHttpdClient,
    wmWebToSerial,
    wmTcpAuto
};

// The base panel: texts of its edits and the index of the address-type list.
struct BaseSettings {
    int addrTypeIndex = -1; // 0 DHCP, 1 static, -1 no selection
    QString locationUrlPort, httpServerPort;
    QString staticIP, gatewayIP, subnetMask;
    QString modName, userName, password;
    QString id, idType, userMac;
};

BaseSettings DecodeBaseRecord(const quint8* record);
// Writes the fields in panel order; a text that cannot be converted stops there, leaving
// it and every later field as they were. True when every field was written.
bool EncodeBaseRecord(const BaseSettings& settings, quint8* record);

// One port page as shown: edit texts and list indexes (-1: no selection).
struct PortSettings {
    QString baudRate; // the baud list's item text; empty when none selected
    int dataBitsIndex = -1, parityIndex = -1, stopBitsIndex = -1;
    std::optional<int> flowControlIndex; // nullopt on decoding: keep the list as it is
    QString timeOut, localPort, remotePort, remoteAddress;
    int modbusIndex = -1;
    bool rfc2217 = false;
    int workModeIndex = -1;
    QString packLength, packTime, tcpSvrCount;
    int tcpStyleIndex = -1;
};

// A port page's numbers, every one converted.
struct PortValues {
    quint32 baudRate = 0;
    int dataBitsIndex = -1, parityIndex = -1, stopBitsIndex = -1, flowControlIndex = -1;
    quint32 timeOut = 0, localPort = 0, remotePort = 0;
    QString remoteAddress;
    int modbusIndex = -1;
    bool rfc2217 = false;
    int workModeIndex = -1;
    quint32 packLength = 0, packTime = 0, tcpSvrCount = 0;
    int tcpStyleIndex = -1;
};

PortSettings DecodePortRecord(const quint8* record);
// nullopt when any number cannot be converted (nothing is to be encoded or sent then).
std::optional<PortValues> ConvertPortSettings(const PortSettings& settings);
// A list without selection (-1) leaves its byte or bits as they were.
void EncodePortRecord(const PortValues& values, quint8* record);

// Which port-page controls a work mode enables; nullopt for an index outside the list.
struct PortEnabling {
    bool modbus = false;        // Modbus list and its label
    bool tcpServer = false;     // connection count, style list and their labels
    bool remoteAddress = false; // remote address edit and its label
};
std::optional<PortEnabling> PortEnablingFor(int workModeIndex);

} // namespace devcfg
