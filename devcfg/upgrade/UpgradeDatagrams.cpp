#include "UpgradeDatagrams.h"

#include "untConfigRecord.h"
#include "untUDPRead.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace devcfg {

namespace {

constexpr quint8 WakeUpFill = 0xAA;
constexpr int WakeUpMacCopies = 4;
constexpr int SearchReplyMacAt = 9;
constexpr int SearchReplyCipherFlagsAt = 17;
constexpr int ReadRequestNameAt = 2;
constexpr int ReadRequestModeAt = 15;

// Reads two bytes without looking at the size, so callers test that first. The casts to quint8
// keep a char of 0x80 or more from being sign-extended.
quint16 opcodeOf(const QByteArray& datagram) {
    return quint16(quint8(datagram[0]) << 8 | quint8(datagram[1]));
}

bool holdsAt(const QByteArray& datagram, int offset, const char* text, int size) {
    return datagram.mid(offset, size) == QByteArray(text, size);
}

void putBytes(QByteArray& datagram, int offset, const Ipv4Bytes& bytes) {
    std::copy(bytes.cbegin(), bytes.cend(), datagram.begin() + offset);
}

} // namespace

QByteArray BuildWakeUp(const MacBytes& mac) {
    QByteArray datagram(6, char(WakeUpFill));
    for (int copy = 0; copy < WakeUpMacCopies; ++copy)
        datagram.append(reinterpret_cast<const char*>(mac.data()), qsizetype(mac.size()));
    return datagram;
}

bool IsBootRequest(const QByteArray& datagram) {
    if (datagram.size() != BootPacketSize)
        return false;
    const auto byte = [&datagram](int offset) { return quint8(datagram[offset]); };
    const bool header = byte(BootOpAt) == BootRequestOp && byte(1) == 1 && byte(2) == 6 &&
                        byte(3) == 0 && byte(BootFlagsAt) == 0 && byte(BootFlagsAt + 1) == 0;
    return header && std::equal(BootServerNameMark.cbegin(), BootServerNameMark.cend(),
                                datagram.cbegin() + BootSnameAt,
                                [](quint8 mark, char got) { return mark == quint8(got); });
}

QByteArray BuildBootReply(QByteArray request, const Ipv4Bytes& clientAddress,
                          const Ipv4Bytes& serverAddress) {
    request[BootOpAt] = char(BootReplyOp);
    putBytes(request, BootYiaddrAt, clientAddress);
    putBytes(request, BootSiaddrAt, serverAddress);
    // Twelve bytes replace twelve, so the datagram keeps its size; no terminating zero is written,
    // and what follows the name is the request's own.
    request.replace(BootFileAt, BootFileNameSize, QByteArray(BootFileName, BootFileNameSize));
    return request;
}

bool IsReadRequest(const QByteArray& datagram) {
    // 2 + 12 + 1 + 5 + 1 bytes make 21; the ones at 14 and 20, after the name and the mode, are
    // not looked at.
    return datagram.size() == ReadRequestSize && opcodeOf(datagram) == tftpReadRequest &&
           holdsAt(datagram, ReadRequestNameAt, BootFileName, BootFileNameSize) &&
           holdsAt(datagram, ReadRequestModeAt, TransferMode, TransferModeSize);
}

QByteArray BuildDataBlock(qint32 block, const QByteArray& payload) {
    QByteArray datagram;
    datagram.reserve(DataHeaderSize + payload.size());
    datagram.append(char(0)).append(char(tftpData));
    datagram.append(char((block >> 8) & 0xFF)).append(char(block & 0xFF));
    datagram.append(payload);
    return datagram;
}

std::optional<quint16> ParseAck(const QByteArray& datagram) {
    if (datagram.size() != AckSize || opcodeOf(datagram) != tftpAck)
        return std::nullopt;
    return quint16(quint8(datagram[2]) << 8 | quint8(datagram[3]));
}

std::optional<Ipv4Bytes> IpTextToBytes(const QString& text) {
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    const QStringList numbers = compact.split(QLatin1Char('.'));
    if (numbers.size() != 4)
        return std::nullopt;
    Ipv4Bytes bytes{};
    for (int i = 0; i < 4; ++i) {
        const std::optional<quint8> value = DottedOctet(numbers[i]);
        if (!value)
            return std::nullopt;
        bytes[i] = *value;
    }
    return bytes;
}

bool DecideCipherOff(const std::optional<QByteArray>& searchReply) {
    if (!searchReply || searchReply->size() < SearchReplyCipherFlagsAt + 2)
        return true;
    return searchReply->at(SearchReplyCipherFlagsAt) != 0 ||
           searchReply->at(SearchReplyCipherFlagsAt + 1) != 0;
}

std::optional<QByteArray> CipherRecordFor(const QList<QByteArray>& deviceRecords,
                                          const MacBytes& targetMac,
                                          const std::optional<QByteArray>& selectedRecord) {
    const QByteArray mac(reinterpret_cast<const char*>(targetMac.data()),
                         qsizetype(targetMac.size()));
    // The first 36-byte record with the MAC in bytes 9 to 14 wins; without one the selected record
    // is returned as it is, even when there is none.
    for (const QByteArray& record : deviceRecords) {
        if (record.size() == SearchReplySize && record.mid(SearchReplyMacAt, 6) == mac)
            return record;
    }
    return selectedRecord;
}

qint64 ImageBlockCount(qint64 imageSize) {
    // 1000 bytes give 2 blocks, 1024 give 3 (the third empty) and an empty file gives 1.
    return imageSize / BlockSize + 1;
}

int ProgressPercent(qint32 block, qint64 imageSize) {
    // The image must hold at least one full block, or this is a division by zero. Of three full
    // blocks, the first gives 33 and the second 67.
    const qint64 fullBlocks = imageSize / BlockSize;
    return int(std::floor(double(block) / double(fullBlocks) * 100.0 + 0.5));
}

} // namespace devcfg
