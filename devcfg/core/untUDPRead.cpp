/*
 * Turns a raw datagram into a typed Reply and keeps one record per module found. ClassifyReply
 * picks the case by length first and reads marker bytes only within that case; for a search reply
 * it also has searchRow decode the fields. Such a row can then go to DeviceRecordList, which uses
 * the MAC text as the identity of a module.
 */
#include "untUDPRead.h"

#include "untConfigRecord.h"
#include "untPublic.h"

namespace devcfg {
namespace {

constexpr int CheckErrorSize = 2, StatusSize = 4;
constexpr char CheckErrorMark = 'E';
constexpr int SearchIpAt = 5, SearchMacAt = 9, SearchVersionAt = 15, SearchNameAt = 19;
constexpr int SearchNameWidth = 16;

ReplyKind statusKind(quint8 status) {
    switch (status) {
    case 'K':
        return ReplyKind::Ack;
    case 'E':
        return ReplyKind::OtherError;
    case 'P':
        return ReplyKind::PasswordError;
    default:
        return ReplyKind::Ignored;
    }
}

SearchRow searchRow(const QByteArray& datagram) {
    const auto* b = reinterpret_cast<const quint8*>(datagram.constData());
    SearchRow row;
    row.ip = DottedIpv4Text(b[SearchIpAt], b[SearchIpAt + 1], b[SearchIpAt + 2], b[SearchIpAt + 3]);
    row.mac = MacBytesToText(b + SearchMacAt);
    // Low byte first: the bytes 2 and 1 give 2 + 256 * 1 = 258.
    row.version = b[SearchVersionAt] + 256 * b[SearchVersionAt + 1];
    row.name = CharFieldToText(b + SearchNameAt, SearchNameWidth);
    row.record = datagram;
    return row;
}

} // namespace

Reply ClassifyReply(const QByteArray& datagram) {
    Reply reply;
    reply.length = static_cast<int>(datagram.size());
    const auto* b = reinterpret_cast<const quint8*>(datagram.constData());
    // The length case guarantees that the indices used inside it exist. Where the markers do not
    // match, kind keeps its initial value, Ignored.
    switch (reply.length) {
    case CheckErrorSize:
        if (b[0] == CheckErrorMark) {
            reply.kind = ReplyKind::CheckError;
            reply.checkCode = b[1];
        }
        break;
    case StatusSize:
        if (b[0] == PacketHead && b[1] == 0x01)
            reply.kind = statusKind(b[3]);
        break;
    case SearchReplySize:
        if (b[0] == PacketHead && b[1] == SearchReplySize && b[2] == cmdSearch) {
            reply.kind = ReplyKind::Search;
            reply.search = searchRow(datagram);
        }
        break;
    // Length alone decides here; the content is not examined.
    case TwoPortConfigSize:
    case ConfigImageSize:
        reply.kind = ReplyKind::Config;
        break;
    default:
        reply.kind = ReplyKind::Unknown;
    }
    return reply;
}

QString CheckCodeText(quint8 code) {
    return HexByteText(code);
}

bool DeviceRecordList::add(const SearchRow& row) {
    if (macs.contains(row.mac))
        return false;
    macs.insert(row.mac);
    records.append(row.record);
    return true;
}

// Both containers are emptied together; a MAC left in the set would keep its module from being
// listed again.
void DeviceRecordList::clear() {
    records.clear();
    macs.clear();
}

const QByteArray* DeviceRecordList::record(int index) const {
    return index >= 0 && index < records.size() ? &records[index] : nullptr;
}

} // namespace devcfg
