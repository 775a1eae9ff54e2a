/*
 * Answers the LAN protocol of one module from a record, a version byte and a password held in
 * memory. start() creates and binds the socket, after which each datagram arrives in onDatagram().
 * Search and reset requests get a reply straight away, while a write must carry this module's MAC
 * and current password before it changes anything. Replies are broadcast to the module port rather
 * than sent back to the asking address.
 */
#include "SingleModule.h"

#include "CodePage.h"
#include "UdpSocket.h"

namespace sim {

namespace {

constexpr quint16 ModulePort = 1500;
constexpr int MacSize = 6;
constexpr int PasswordSize = 6;
constexpr int NetSetSize = 40;
constexpr int ResetSetSize = 39;

const QByteArray SearchRequest = QByteArray("1234567890").repeated(4);
const QByteArray ResetRequest = SearchRequest.left(39);

// The result is exactly six bytes, with zeros filling a shorter password: "12" becomes 31 32 00 00
// 00 00. passwordMatches() can therefore compare the whole field.
QByteArray passwordBytes(const QString& password) {
    QByteArray field = platform::toCp936Limited(password, PasswordSize);
    field.resize(PasswordSize, '\0');
    return field;
}

void putIp(modsetup::ConfigRecord& record, int at, const QString& ip) {
    const QStringList parts = ip.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i)
        record[at + i] = static_cast<quint8>(parts.value(3 - i).toUInt());
}

} // namespace

modsetup::ConfigRecord defaultModuleRecord(const QString& moduleIp) {
    modsetup::ConfigRecord record{};
    putIp(record, 0, QStringLiteral("192.168.0.201"));
    // Numbers of several bytes go low byte first: 0x2A + 0x20 * 256 = 8234.
    record[4] = 0x2A; // 8234
    record[5] = 0x20;
    putIp(record, 6, moduleIp);
    record[10] = 0x8C; // 20108
    record[11] = 0x4E;
    putIp(record, 12, QStringLiteral("192.168.0.201"));
    record[16] = 1;    // TCP Client
    record[17] = 0x00; // 115200
    record[18] = 0xC2;
    record[19] = 0x01;
    record[20] = 0x03; // 8N1
    record[23] = 0x04; // RS485
    putIp(record, 24, QStringLiteral("255.255.255.0"));
    return record;
}

SingleModule::SingleModule(platform::UdpNetwork& network, const ModuleMac& mac,
                           const modsetup::ConfigRecord& record, quint8 version,
                           const QString& password, QObject* parent)
    : QObject(parent), m_network(network), m_mac(mac), m_record(record), m_version(version),
      m_password(passwordBytes(password)) {}

SingleModule::~SingleModule() = default;

bool SingleModule::start(QString* error) {
    m_socket = m_network.createSocket();
    connect(m_socket.get(), &platform::UdpSocket::received, this, &SingleModule::onDatagram);
    return m_socket->bind(ModulePort, error);
}

QString SingleModule::password() const {
    QByteArray field = m_password;
    if (const qsizetype end = field.indexOf('\0'); end >= 0)
        field.truncate(end);
    return platform::fromCp936(field);
}

QByteArray SingleModule::reply() const {
    return modsetup::toByteArray(m_mac) + char(m_version) + modsetup::toByteArray(m_record);
}

bool SingleModule::addressedToMe(const QByteArray& datagram) const {
    return datagram.left(MacSize) == modsetup::toByteArray(m_mac);
}

bool SingleModule::passwordMatches(const QByteArray& field) const {
    return field == m_password;
}

void SingleModule::answer() {
    m_socket->send(m_replyOverride.isEmpty() ? reply() : m_replyOverride,
                   platform::Ipv4Address(platform::Ipv4Address::Broadcast), ModulePort);
}

void SingleModule::onDatagram(const platform::Datagram& datagram) {
    const QByteArray& data = datagram.data;
    // These texts are 40 and 39 bytes long, the same as the two writes, so they are told apart by
    // content before length is looked at.
    if (data == SearchRequest || data == ResetRequest) {
        answer();
        return;
    }
    if (!addressedToMe(data) || !passwordMatches(data.mid(MacSize, PasswordSize)))
        return;
    // Six MAC bytes, six password bytes and the 28-byte record make 40. The module's own 35-byte
    // reply fits neither write length, so hearing it back changes nothing.
    if (data.size() == NetSetSize) {
        for (int i = 0; i < modsetup::ConfigRecordSize; ++i)
            m_record[i] = static_cast<quint8>(data[12 + i]);
    } else if (data.size() == ResetSetSize) {
        // The short write replaces record bytes 0 to 19 from offset 12 and byte 20 from offset 38;
        // bytes 21 to 27 keep their values.
        for (int i = 0; i < 20; ++i)
            m_record[i] = static_cast<quint8>(data[12 + i]);
        m_record[20] = static_cast<quint8>(data[38]);
        // The check above used the old password; the new one applies from the next write.
        m_password = data.mid(32, PasswordSize);
    } else {
        return;
    }
    // The record is already updated here, so listeners and the broadcast reply both see the new
    // values.
    emit written();
    answer();
}

} // namespace sim
