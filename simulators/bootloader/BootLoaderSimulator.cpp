#include "BootLoaderSimulator.h"

#include <algorithm>

namespace sim {

using namespace devcfg;

namespace {

constexpr quint32 FirstXid = 0x51525601;

quint16 bigEndian16(const QByteArray& data, int at) {
    // The quint8 casts keep bytes from 0x80 up from being sign-extended and spoiling the other
    // half. Callers check the length first.
    return quint16(quint8(data[at]) << 8 | quint8(data[at + 1]));
}

quint32 bigEndian32(const QByteArray& data, int at) {
    return quint32(bigEndian16(data, at)) << 16 | bigEndian16(data, at + 2);
}

QByteArray macField(const MacBytes& mac) {
    return QByteArray(reinterpret_cast<const char*>(mac.data()), qsizetype(mac.size()));
}

} // namespace

BootLoaderSimulator::BootLoaderSimulator(platform::UdpNetwork& network, const MacBytes& mac,
                                         QObject* parent)
    : QObject(parent), m_network(network), m_ownMac(mac) {}

BootLoaderSimulator::~BootLoaderSimulator() = default;

bool BootLoaderSimulator::listen(QString* error) {
    m_wakeUpSocket = m_network.createSocket();
    m_bootSocket = m_network.createSocket();
    m_dataSocket = m_network.createSocket();
    connect(m_wakeUpSocket.get(), &platform::UdpSocket::received, this,
            &BootLoaderSimulator::onWakeUp);
    connect(m_bootSocket.get(), &platform::UdpSocket::received, this,
            &BootLoaderSimulator::onBootReply);
    connect(m_dataSocket.get(), &platform::UdpSocket::received, this, &BootLoaderSimulator::onData);
    return m_wakeUpSocket->bind(WakeUpPort, error) && m_bootSocket->bind(BootClientPort, error) &&
           m_dataSocket->bind(ModuleDataPort, error);
}

QByteArray BootLoaderSimulator::buildBootRequest(const MacBytes& mac, quint32 xid) {
    QByteArray request(BootPacketSize, '\0');
    request[BootOpAt] = char(BootRequestOp);
    request[1] = 1; // Ethernet
    request[2] = 6; // hardware address length
    for (int i = 0; i < 4; ++i)
        request[BootXidAt + i] = char(xid >> (24 - 8 * i));
    request.replace(BootChaddrAt, 6, macField(mac));
    std::copy(BootServerNameMark.cbegin(), BootServerNameMark.cend(),
              request.begin() + BootSnameAt);
    return request;
}

QByteArray BootLoaderSimulator::buildReadRequest() {
    QByteArray request;
    request.append(char(0)).append(char(tftpReadRequest));
    request.append(BootFileName, BootFileNameSize).append(char(0));
    request.append(TransferMode, TransferModeSize).append(char(0));
    return request;
}

QByteArray BootLoaderSimulator::buildAck(quint16 block) {
    QByteArray ack;
    ack.append(char(0)).append(char(tftpAck));
    ack.append(char(block >> 8)).append(char(block & 0xFF));
    return ack;
}

void BootLoaderSimulator::onWakeUp(const platform::Datagram& datagram) {
    if (datagram.data != BuildWakeUp(m_ownMac))
        return;
    emit woken();
    m_xid = m_xid == 0 ? FirstXid : m_xid + 1;
    m_bootSocket->send(buildBootRequest(m_ownMac, m_xid),
                       platform::Ipv4Address(platform::Ipv4Address::Broadcast), BootServerPort);
}

void BootLoaderSimulator::onBootReply(const platform::Datagram& datagram) {
    const QByteArray& reply = datagram.data;
    if (reply.size() != BootPacketSize || quint8(reply[BootOpAt]) != BootReplyOp ||
        bigEndian32(reply, BootXidAt) != m_xid || reply.mid(BootChaddrAt, 6) != macField(m_ownMac))
        return;
    m_assigned = platform::Ipv4Address(bigEndian32(reply, BootYiaddrAt));
    m_server = platform::Ipv4Address(bigEndian32(reply, BootSiaddrAt));
    emit addressAssigned(m_assigned);
    if (reply.mid(BootFileAt, BootFileNameSize) == QByteArray(BootFileName, BootFileNameSize))
        sendReadRequest();
}

void BootLoaderSimulator::sendReadRequest() {
    m_image.clear();
    m_complete = false;
    m_lastBlock = 0;
    m_cipher.reset(m_imageKey);
    m_dataSocket->send(buildReadRequest(), m_server, TftpPort);
}

// A repeated block is acknowledged again but not taken: each block is deciphered once.
void BootLoaderSimulator::onData(const platform::Datagram& datagram) {
    const QByteArray& data = datagram.data;
    if (datagram.sender != m_server || data.size() < DataHeaderSize ||
        data.size() > DataHeaderSize + BlockSize || bigEndian16(data, 0) != tftpData)
        return;
    ++m_blockArrivals;
    const quint16 block = bigEndian16(data, 2);
    if (block == m_lastBlock && m_lastBlock != 0) {
        acknowledge(block, datagram);
        return;
    }
    if (m_complete || block != quint16(m_lastBlock + 1))
        return;
    QByteArray payload = data.mid(DataHeaderSize);
    if (m_deciphers)
        m_cipher.decipherBuffer(reinterpret_cast<quint8*>(payload.data()), payload.size());
    m_image.append(payload);
    m_lastBlock = block;
    acknowledge(block, datagram);
    if (payload.size() < BlockSize) {
        m_complete = true;
        emit imageReceived(m_image);
    }
}

void BootLoaderSimulator::acknowledge(quint16 block, const platform::Datagram& to) {
    m_dataSocket->send(buildAck(block), to.sender, to.senderPort);
}

} // namespace sim
