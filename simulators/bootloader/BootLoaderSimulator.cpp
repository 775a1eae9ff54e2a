/*
 * Plays the module's side of a firmware upgrade as a chain of datagram handlers. A wake-up makes
 * it broadcast a boot request; the matching reply sets its own and the server's address and, when
 * it names the expected file, starts the read request; data blocks are then taken strictly in
 * order, acknowledged, deciphered and joined until a short one ends the image. The handlers share
 * the transaction number, the server address, the last block number and the running cipher state.
 * listen() must come first, as it creates the sockets that the others send through.
 */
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
    : QObject(parent), network(network), ownMac(mac) {}

BootLoaderSimulator::~BootLoaderSimulator() = default;

bool BootLoaderSimulator::listen(QString* error) {
    wakeUpSocket = network.createSocket();
    bootSocket = network.createSocket();
    dataSocket = network.createSocket();
    connect(wakeUpSocket.get(), &platform::UdpSocket::received, this,
            &BootLoaderSimulator::onWakeUp);
    connect(bootSocket.get(), &platform::UdpSocket::received, this,
            &BootLoaderSimulator::onBootReply);
    connect(dataSocket.get(), &platform::UdpSocket::received, this, &BootLoaderSimulator::onData);
    // Stops at the first port that fails, so the reason reported is that port's.
    return wakeUpSocket->bind(WakeUpPort, error) && bootSocket->bind(BootClientPort, error) &&
           dataSocket->bind(ModuleDataPort, error);
}

QByteArray BootLoaderSimulator::BuildBootRequest(const MacBytes& mac, quint32 xid) {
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

QByteArray BootLoaderSimulator::BuildReadRequest() {
    QByteArray request;
    request.append(char(0)).append(char(tftpReadRequest));
    request.append(BootFileName, BootFileNameSize).append(char(0));
    request.append(TransferMode, TransferModeSize).append(char(0));
    return request;
}

QByteArray BootLoaderSimulator::BuildAck(quint16 block) {
    QByteArray ack;
    ack.append(char(0)).append(char(tftpAck));
    // Block 300 is 0x012C and goes out as 01 2C.
    ack.append(char(block >> 8)).append(char(block & 0xFF));
    return ack;
}

void BootLoaderSimulator::onWakeUp(const platform::Datagram& datagram) {
    if (datagram.data != BuildWakeUp(ownMac))
        return;
    emit woken();
    // A new number for each wake-up, so a late reply to an earlier request no longer matches.
    xid = xid == 0 ? FirstXid : xid + 1;
    bootSocket->send(BuildBootRequest(ownMac, xid),
                     platform::Ipv4Address(platform::Ipv4Address::Broadcast), BootServerPort);
}

void BootLoaderSimulator::onBootReply(const platform::Datagram& datagram) {
    const QByteArray& reply = datagram.data;
    // The size is tested first because the later tests read at fixed offsets.
    if (reply.size() != BootPacketSize || quint8(reply[BootOpAt]) != BootReplyOp ||
        bigEndian32(reply, BootXidAt) != xid || reply.mid(BootChaddrAt, 6) != macField(ownMac))
        return;
    assigned = platform::Ipv4Address(bigEndian32(reply, BootYiaddrAt));
    server = platform::Ipv4Address(bigEndian32(reply, BootSiaddrAt));
    emit addressAssigned(assigned);
    if (reply.mid(BootFileAt, BootFileNameSize) == QByteArray(BootFileName, BootFileNameSize))
        sendReadRequest();
}

void BootLoaderSimulator::sendReadRequest() {
    image.clear();
    complete = false;
    lastBlock = 0;
    // The cipher state runs on from block to block, so it has to restart together with the image;
    // otherwise block 1 would be deciphered with the state left by the previous transfer.
    cipher.reset(imageKey);
    dataSocket->send(BuildReadRequest(), server, TftpPort);
}

// A repeated block is acknowledged again but not taken: each block is deciphered once.
void BootLoaderSimulator::onData(const platform::Datagram& datagram) {
    const QByteArray& data = datagram.data;
    if (datagram.sender != server || data.size() < DataHeaderSize ||
        data.size() > DataHeaderSize + BlockSize || bigEndian16(data, 0) != tftpData)
        return;
    ++blockArrivals;
    const quint16 block = bigEndian16(data, 2);
    // Comes before the test for completion, so that a repeat of the final block is still
    // acknowledged after the image is done.
    if (block == lastBlock && lastBlock != 0) {
        acknowledge(block, datagram);
        return;
    }
    // The sum is an int, so the cast is needed for block 65535 to be followed by block 0.
    if (complete || block != quint16(lastBlock + 1))
        return;
    QByteArray payload = data.mid(DataHeaderSize);
    if (deciphers)
        cipher.decipherBuffer(reinterpret_cast<quint8*>(payload.data()), payload.size());
    image.append(payload);
    lastBlock = block;
    acknowledge(block, datagram);
    // A short block marks the end. An image of exactly two full blocks ends with a third, empty
    // one, which the size test above lets through.
    if (payload.size() < BlockSize) {
        complete = true;
        emit imageReceived(image);
    }
}

void BootLoaderSimulator::acknowledge(quint16 block, const platform::Datagram& to) {
    // Goes to the port the block came from, which may differ from the one the read request was
    // sent to.
    dataSocket->send(BuildAck(block), to.sender, to.senderPort);
}

} // namespace sim
