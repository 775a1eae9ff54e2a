// The datagrams of the firmware upgrade (wake-up, BOOTP, TFTP-style read request, data
// blocks, acknowledgements) and the small decisions taken on them. All numbers on the
// wire are big-endian.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

namespace devcfg {

using MacBytes = std::array<quint8, 6>;
using Ipv4Bytes = std::array<quint8, 4>;

inline constexpr char UpgradeBroadcastIP[] = "255.255.255.255";
inline constexpr quint16 WakeUpPort = 9;
inline constexpr quint16 BootServerPort = 67;
inline constexpr quint16 BootClientPort = 68;
inline constexpr quint16 TftpPort = 69;
inline constexpr quint16 DataSourcePort = 40300;
inline constexpr quint16 ModuleDataPort = 13633;

inline constexpr int WakeUpSize = 30;
inline constexpr int BootPacketSize = 300;
inline constexpr int ReadRequestSize = 21;
inline constexpr int DataHeaderSize = 4;
inline constexpr int AckSize = 4;
inline constexpr int BlockSize = 512;
// Block numbers are 16 bits wide; the final block is always short (maybe empty).
inline constexpr qint64 MaxImageBlocks = 65535;
// The largest image those blocks carry: all full but the short final one.
inline constexpr qint64 MaxImageSize = MaxImageBlocks * BlockSize - 1;

inline constexpr char BootFileName[] = "firmware.bin";
inline constexpr int BootFileNameSize = 12;
inline constexpr char TransferMode[] = "octet";
inline constexpr int TransferModeSize = 5;
// First nine bytes of the boot loader's sname field.
inline constexpr std::array<quint8, 9> BootServerNameMark = {0x73, 0x74, 0x65, 0x6C, 0x6C,
                                                             0x61, 0x72, 0x69, 0x73};

// Offsets of the BOOTP fields used here.
inline constexpr int BootOpAt = 0;
inline constexpr int BootXidAt = 4;
inline constexpr int BootFlagsAt = 10;
inline constexpr int BootYiaddrAt = 16;
inline constexpr int BootSiaddrAt = 20;
inline constexpr int BootChaddrAt = 28;
inline constexpr int BootSnameAt = 44;
inline constexpr int BootFileAt = 108;
inline constexpr quint8 BootRequestOp = 1;
inline constexpr quint8 BootReplyOp = 2;

enum TftpOpcode : quint16 { tftpReadRequest = 1, tftpData = 3, tftpAck = 4 };

// Six bytes 0xAA, then the MAC four times.
QByteArray BuildWakeUp(const MacBytes& mac);

// A 300-byte BOOTP request from the boot loader: op 1, Ethernet, hlen 6, no hops, no
// flags, and the sname mark. The sender is not checked.
bool IsBootRequest(const QByteArray& datagram);

// The accepted request turned into the reply: op 2, yiaddr, siaddr and the boot file
// name; every other byte echoed.
QByteArray BuildBootReply(QByteArray request, const Ipv4Bytes& clientAddress,
                          const Ipv4Bytes& serverAddress);

// 21 bytes: opcode 1, "firmware.bin", any byte, "octet", any byte (case matters).
bool IsReadRequest(const QByteArray& datagram);

// Opcode 3, the block number modulo 65536, then the payload.
QByteArray BuildDataBlock(qint32 block, const QByteArray& payload);

// The block number of a 4-byte acknowledgement (opcode 4).
std::optional<quint16> ParseAck(const QByteArray& datagram);

// Four dotted decimal numbers 0..255, blanks ignored, first number first.
std::optional<Ipv4Bytes> IpTextToBytes(const QString& text);

// True (send the image as it is) without a record, or when byte 17 or 18 of the 36-byte
// search reply is not zero.
bool DecideCipherOff(const std::optional<QByteArray>& searchReply);

// The search reply the cipher decision is taken from: the listed module with the target
// MAC, else the one chosen in the list.
std::optional<QByteArray> CipherRecordFor(const QList<QByteArray>& deviceRecords,
                                          const MacBytes& targetMac,
                                          const std::optional<QByteArray>& selectedRecord);

// Blocks needed for an image, the final short (maybe empty) block included.
qint64 ImageBlockCount(qint64 imageSize);

// Progress after full block b of an image: b / (size div 512) in percent, a half
// rounding up.
int ProgressPercent(qint32 block, qint64 imageSize);

} // namespace devcfg
