// Requests of the module configuration protocol: constants, command codes, the login
// field, MAC text conversion and the builders of every datagram devcfg broadcasts.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace devcfg {

inline constexpr quint8 PacketHead = 0xFF;
inline constexpr char BroadcastIP[] = "255.255.255.255";
inline constexpr quint16 DefaultSearchPort = 1901;
// How long a command waits for its module's answer.
inline constexpr int OvertimeMs = 3000;

enum CommandCode : quint8 {
    cmdSearch = 0x01,
    cmdReset = 0x02,
    cmdReadConfig = 0x03,
    cmdSaveConfig = 0x04,
    cmdWriteBase = 0x05,
    cmdWritePort0 = 0x06,
    cmdWritePort1 = 0x07,
    cmdWritePort2 = 0x08,
    cmdReadTempConfig = 0x0A,
    cmdLoadDefault = 0x0B,
};

inline constexpr int LoginFieldSize = 6;
inline constexpr int CommandHeaderSize = 21; // head, length, code, MAC, user, password
inline constexpr int CommandOverhead = CommandHeaderSize + 1; // plus the checksum

// Six hexadecimal pairs, spaces ignored, upper or lower case. False on failure; the
// bytes before the failing pair are already written.
bool MacTextToBytes(const QString& text, quint8* out6);

// Six upper-case hexadecimal pairs separated by single spaces: "00 11 22 33 44 55".
QString MacBytesToText(const quint8* mac6);

// One byte as two upper-case hexadecimal digits: 0x5A is "5A".
QString HexByteText(quint8 value);

// Four octets in the order given, dotted: 192, 168, 0, 7 is "192.168.0.7".
QString DottedIpv4Text(quint8 first, quint8 second, quint8 third, quint8 fourth);

// The 6-byte login field at offset: the text without spaces, cut to 6 bytes,
// zero-padded. buffer must hold offset + 6 bytes.
void PutLoginField(QByteArray& buffer, int offset, const QString& text);

// FF 01 01 02.
QByteArray BuildSearchRequest();

// A command addressed to the MAC text, carrying the login and the payload. Empty when
// the MAC text cannot be converted (nothing is to be sent then).
QByteArray BuildCommand(const QString& macText, quint8 code, const QString& userName,
                        const QString& password, const QByteArray& payload = {});

} // namespace devcfg
