/*
 * Acts as one device of the configuration protocol purely in memory: a datagram goes in, and a
 * reply or nothing comes out. answer() tests for a search request, the MAC, the length, the
 * checksum and the login in that order, and only then passes the command code and payload to
 * execute(). Commands read and change one shared byte image, while the settings stay as
 * constructed and feed the search reply and the factory image. A base write therefore changes what
 * a config read returns, but not the name or address in the search reply.
 */
#include "SimulatedModule.h"

#include "CodePage.h"
#include "untCheckSum.h"
#include "untPublic.h"

#include <QtEndian>

#include <algorithm>

namespace sim {
namespace {

constexpr int LengthByteOffset = 1;
constexpr int UncountedBytes =
    3; // the length byte counts neither the head, itself nor the checksum
constexpr int CodeOffset = 2;
constexpr int MacOffset = 3;
constexpr int UserNameOffset = 9;
constexpr int LoginSize = 2 * devcfg::LoginFieldSize; // user name, then password

// Base record offsets.
constexpr int AddrTypeOffset = 3;
constexpr int UpnpPortOffset = 4;
constexpr int HttpPortOffset = 6;
constexpr int StaticIpOffset = 9;
constexpr int GatewayOffset = 13;
constexpr int SubnetMaskOffset = 17;
constexpr int DeviceNameOffset = 21;
constexpr int DeviceNameSize = 16;
// The password field has to follow the user name directly, as in a command, because loginMatches()
// compares both as one block.
constexpr int ModuleUserOffset = 37;
constexpr int ModulePasswordOffset = 43;
constexpr int DeviceIdOffset = 50;
constexpr int UserMacOffset = 53;

// Port record offsets.
constexpr int BaudOffset = 0;
constexpr int DataBitsOffset = 4;
constexpr int ParityOffset = 5;
constexpr int StopBitsOffset = 6;
constexpr int FlowOffset = 7;
constexpr int LocalPortOffset = 12;
constexpr int RemotePortOffset = 14;
constexpr int RemoteAddressOffset = 16;
constexpr int WorkModeOffset = 51;
constexpr int TcpServerOffset = 58;

constexpr quint8 StaticAddress = 0x80;
constexpr quint8 ParityNone = 1;
constexpr quint8 FlowNone = 1;
constexpr quint8 WorkModeTcpServer = 3;
// 8 in the upper four bits and 1 in the lower, 0x81. It is above 127, hence the cast where it is
// stored as a char.
constexpr quint8 EightClientsTransparent = 8 * 16 + 1;
constexpr quint16 FirstLocalPort = 20108;
constexpr quint16 RemotePort = 8899;
constexpr char RemoteAddress[] = "192.168.0.100";

// Search reply offsets.
constexpr int ReplyAddressOffset = 5;
constexpr int ReplyMacOffset = 9;
constexpr int ReplyVersionOffset = 15;
constexpr int ReplyUpgradeOffset = 17;
constexpr int ReplyNameOffset = 19;

quint8* bytesOf(QByteArray& buffer, int offset) {
    return reinterpret_cast<quint8*>(buffer.data()) + offset;
}

const quint8* bytesOf(const QByteArray& buffer, int offset) {
    return reinterpret_cast<const quint8*>(buffer.constData()) + offset;
}

template <typename T> void putLittleEndian(QByteArray& buffer, int offset, T value) {
    qToLittleEndian(value, bytesOf(buffer, offset));
}

// Configuration records hold IPv4 addresses last octet first.
void putRecordAddress(QByteArray& buffer, int offset, quint32 address) {
    putLittleEndian(buffer, offset, address);
}

void putText(QByteArray& buffer, int offset, int width, const QString& text) {
    // The copy has no bound of its own and relies on the conversion keeping to width. Bytes behind
    // a shorter text are left alone, so the field ends in zeros only because callers start from a
    // zero-filled buffer.
    const QByteArray bytes = platform::toCp936Limited(text, width);
    std::copy(bytes.begin(), bytes.end(), buffer.begin() + offset);
}

void putMac(QByteArray& buffer, int offset, const MacAddress& mac) {
    std::copy(mac.begin(), mac.end(), bytesOf(buffer, offset));
}

void putDefaultPortRecord(QByteArray& image, int port) {
    // Port records follow the base record without gaps: port 1 starts at 67 + 63 = 130.
    const int record = BaseRecordSize + port * PortRecordSize;
    putLittleEndian<quint32>(image, record + BaudOffset, 115200);
    image[record + DataBitsOffset] = 8;
    image[record + ParityOffset] = ParityNone;
    image[record + StopBitsOffset] = 1;
    image[record + FlowOffset] = FlowNone;
    // Each port listens on its own number, 20108 for port 0 up to 20110 for port 2.
    putLittleEndian<quint16>(image, record + LocalPortOffset, FirstLocalPort + port);
    putLittleEndian<quint16>(image, record + RemotePortOffset, RemotePort);
    putText(image, record + RemoteAddressOffset, 30, QString::fromLatin1(RemoteAddress));
    image[record + WorkModeOffset] = WorkModeTcpServer;
    image[record + TcpServerOffset] = static_cast<char>(EightClientsTransparent);
}

} // namespace

QByteArray defaultConfigImage(const ModuleSettings& settings) {
    // portCount has to be 2 or 3: the loop at the end fills that many records, and the larger
    // image has room for three.
    QByteArray image(settings.portCount == 2 ? TwoPortImageSize : ThreePortImageSize, '\0');
    const quint32 address = settings.address.toIPv4Address();
    image[AddrTypeOffset] = static_cast<char>(StaticAddress);
    putLittleEndian<quint16>(image, UpnpPortOffset, 1900);
    putLittleEndian<quint16>(image, HttpPortOffset, 80);
    putRecordAddress(image, StaticIpOffset, address);
    putRecordAddress(image, GatewayOffset, (address & 0xFFFFFF00u) | 1u);
    putRecordAddress(image, SubnetMaskOffset, 0xFFFFFF00u);
    putText(image, DeviceNameOffset, DeviceNameSize, settings.name);
    devcfg::PutLoginField(image, ModuleUserOffset, settings.userName);
    devcfg::PutLoginField(image, ModulePasswordOffset, settings.password);
    putLittleEndian<quint16>(image, DeviceIdOffset, 1);
    putMac(image, UserMacOffset, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    for (int port = 0; port < settings.portCount; ++port)
        putDefaultPortRecord(image, port);
    return image;
}

QByteArray statusReply(quint8 code, quint8 status) {
    return QByteArray{"\xFF\x01", 2} + static_cast<char>(code) + static_cast<char>(status);
}

QByteArray checkErrorReply(quint8 errorCode) {
    // Unlike statusReply(), this reply has no packet head and does not repeat the command code.
    return QByteArray(1, 'E') + static_cast<char>(errorCode);
}

// The image is built from the member because the parameter has already been moved from. This needs
// m_moduleSettings to be declared before m_image.
SimulatedModule::SimulatedModule(ModuleSettings settings)
    : m_moduleSettings(std::move(settings)), m_image(defaultConfigImage(m_moduleSettings)) {}

QByteArray SimulatedModule::searchReply() const {
    QByteArray reply(devcfg::SearchReplySize, '\0');
    reply[0] = static_cast<char>(devcfg::PacketHead);
    // Here the length byte holds the whole reply size, whereas in a command it leaves out three
    // bytes.
    reply[1] = devcfg::SearchReplySize;
    reply[2] = devcfg::cmdSearch;
    // The search reply carries the address first octet first, the reverse of the configuration
    // records.
    qToBigEndian(m_moduleSettings.address.toIPv4Address(), bytesOf(reply, ReplyAddressOffset));
    putMac(reply, ReplyMacOffset, m_moduleSettings.mac);
    putLittleEndian<quint16>(reply, ReplyVersionOffset, m_moduleSettings.firmwareVersion);
    std::copy(m_moduleSettings.upgradeBytes.begin(), m_moduleSettings.upgradeBytes.end(),
              bytesOf(reply, ReplyUpgradeOffset));
    putText(reply, ReplyNameOffset, DeviceNameSize, m_moduleSettings.name);
    return reply;
}

void SimulatedModule::overwriteImage(int offset, const QByteArray& bytes) {
    // The range has to lie inside the image to keep its size, which storeRecord() uses to tell
    // whether a port record exists.
    m_image.replace(offset, bytes.size(), bytes);
}

std::optional<QByteArray> SimulatedModule::answer(const QByteArray& datagram) {
    // Compared as a whole and ahead of the MAC check, so a search is answered whatever the
    // module's MAC is.
    if (datagram == devcfg::BuildSearchRequest())
        return searchReply();
    if (!isAddressedToMe(datagram))
        return std::nullopt;
    const int size = static_cast<int>(datagram.size());
    const quint8 code = static_cast<quint8>(datagram[CodeOffset]);
    // Both sides are cut to eight bits, so a datagram of 259 bytes matches a length byte of 0. The
    // lower bound also keeps the payload size given to mid() below from going negative.
    const bool lengthRight =
        size >= devcfg::CommandOverhead && static_cast<quint8>(datagram[LengthByteOffset]) ==
                                               static_cast<quint8>(size - UncountedBytes);
    if (!lengthRight)
        return checkErrorReply(CheckErrorLength);
    // The sum leaves out the head and the checksum byte itself: for 30 bytes it covers bytes 1 to
    // 28.
    if (static_cast<quint8>(datagram.back()) !=
        devcfg::ByteCheckSum(bytesOf(datagram, 1), size - 2))
        return checkErrorReply(CheckErrorSum);
    if (!loginMatches(datagram))
        return statusReply(code, StatusLoginError);
    return execute(code, datagram.mid(devcfg::CommandHeaderSize, size - devcfg::CommandOverhead));
}

bool SimulatedModule::isAddressedToMe(const QByteArray& datagram) const {
    // The size test comes first because the other two read bytes 0 to 8; it also covers the code
    // byte that answer() reads next.
    return datagram.size() >= MacOffset + 6 &&
           static_cast<quint8>(datagram[0]) == devcfg::PacketHead &&
           std::equal(m_moduleSettings.mac.begin(), m_moduleSettings.mac.end(),
                      bytesOf(datagram, MacOffset));
}

// The module's own login lives in its base record, so a base write that changes it
// takes effect for the next command, as on the device.
bool SimulatedModule::loginMatches(const QByteArray& datagram) const {
    // Raw fields are compared, padding included, so a sender has to pad the login just as the
    // image does.
    return datagram.mid(UserNameOffset, LoginSize) == m_image.mid(ModuleUserOffset, LoginSize);
}

QByteArray SimulatedModule::execute(quint8 code, const QByteArray& payload) {
    switch (code) {
    case devcfg::cmdReadConfig:
    case devcfg::cmdReadTempConfig:
        // A read is answered with the bare image, without head, code or status. Both read commands
        // return the same bytes, since no separate temporary configuration is kept.
        return m_image;
    case devcfg::cmdWriteBase:
    case devcfg::cmdWritePort0:
    case devcfg::cmdWritePort1:
    case devcfg::cmdWritePort2:
        return statusReply(code, storeRecord(code, payload) ? StatusDone : StatusOtherError);
    case devcfg::cmdLoadDefault:
        // This also brings back the login from the settings, so a login set by a base write stops
        // working.
        m_image = defaultConfigImage(m_moduleSettings);
        return statusReply(code, StatusDone);
    case devcfg::cmdReset:
    case devcfg::cmdSaveConfig:
        // Nothing is left to do here, because writes go into the image at once.
        return statusReply(code, StatusDone);
    default:
        return statusReply(code, StatusOtherError);
    }
}

// A record of the wrong size, or port 2 of a two-port module, is refused.
bool SimulatedModule::storeRecord(quint8 code, const QByteArray& payload) {
    const bool base = code == devcfg::cmdWriteBase;
    // The three port write codes have to be consecutive. Port 2 would span bytes 193 to 255, which
    // is past the end of a 193-byte image.
    const int offset = base ? 0 : BaseRecordSize + (code - devcfg::cmdWritePort0) * PortRecordSize;
    const int expectedSize = base ? BaseRecordSize : PortRecordSize;
    if (payload.size() != expectedSize || offset + expectedSize > m_image.size())
        return false;
    // Old and new lengths are equal here, so the image keeps its size and later records stay in
    // place.
    m_image.replace(offset, expectedSize, payload);
    return true;
}

} // namespace sim
