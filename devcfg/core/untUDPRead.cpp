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

const quint8* bytesOf(const QByteArray& datagram) {
    return reinterpret_cast<const quint8*>(datagram.constData());
}

int searchVersion(const quint8* b) {
    return b[SearchVersionAt] + 256 * b[SearchVersionAt + 1];
}

SearchRow searchRow(const QByteArray& datagram) {
    SearchRow row;
    row.ip = SearchFieldText(datagram, SearchField::Ip);
    row.mac = SearchFieldText(datagram, SearchField::Mac);
    row.version = searchVersion(bytesOf(datagram));
    row.name = SearchFieldText(datagram, SearchField::Name);
    row.record = datagram;
    return row;
}

// The six MAC bytes as one key.
quint64 macKey(const QByteArray& searchReply) {
    quint64 key = 0;
    for (int i = 0; i < 6; ++i)
        key = key << 8 | bytesOf(searchReply)[SearchMacAt + i];
    return key;
}

} // namespace

Reply ClassifyReply(const QByteArray& datagram) {
    Reply reply;
    reply.length = static_cast<int>(datagram.size());
    const auto* b = reinterpret_cast<const quint8*>(datagram.constData());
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
        if (IsSearchReply(datagram)) {
            reply.kind = ReplyKind::Search;
            reply.search = searchRow(datagram);
        }
        break;
    case TwoPortConfigSize:
    case ConfigImageSize:
        reply.kind = ReplyKind::Config;
        break;
    default:
        reply.kind = ReplyKind::Unknown;
    }
    return reply;
}

bool IsSearchReply(const QByteArray& datagram) {
    const quint8* b = bytesOf(datagram);
    return datagram.size() == SearchReplySize && b[0] == PacketHead && b[1] == SearchReplySize &&
           b[2] == cmdSearch;
}

QString SearchFieldText(const QByteArray& reply, SearchField field) {
    if (reply.size() < SearchReplySize)
        return QString();
    const quint8* b = bytesOf(reply);
    switch (field) {
    case SearchField::Ip:
        return DottedIpv4Text(b[SearchIpAt], b[SearchIpAt + 1], b[SearchIpAt + 2],
                              b[SearchIpAt + 3]);
    case SearchField::Name:
        return CharFieldToText(b + SearchNameAt, SearchNameWidth);
    case SearchField::Mac:
        return MacBytesToText(b + SearchMacAt);
    case SearchField::Version:
        return QString::number(searchVersion(b));
    }
    return QString();
}

QString CheckCodeText(quint8 code) {
    return HexByteText(code);
}

bool DeviceRecordList::add(const SearchRow& row) {
    return add(row.record);
}

bool DeviceRecordList::add(const QByteArray& searchReply) {
    if (searchReply.size() < SearchReplySize)
        return false;
    const qsizetype before = macs.size();
    macs.insert(macKey(searchReply));
    if (macs.size() == before)
        return false;
    records.append(searchReply);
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
