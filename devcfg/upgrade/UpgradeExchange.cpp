#include "ControlNames.h"

#include "UpgradeExchange.h"

#include <untPublic.h>

#include <SafeFile.h>

#include <cerrno>

#include <utility>

namespace devcfg {

namespace {

// In the order of SocketIndex: openServer binds socket i to port i, and sendFrom picks the source
// port by that index.
constexpr std::array<quint16, 4> ServerPorts = {WakeUpPort, BootServerPort, TftpPort,
                                                DataSourcePort};

platform::Ipv4Address addressOf(const Ipv4Bytes& bytes) {
    return platform::Ipv4Address(quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 |
                                 quint32(bytes[2]) << 8 | bytes[3]);
}

Ipv4Bytes bytesOf(const platform::Ipv4Address& address) {
    const quint32 value = address.toIPv4Address();
    return {quint8(value >> 24), quint8(value >> 16), quint8(value >> 8), quint8(value)};
}

} // namespace

bool UpgradeExchange::BlockedPort::permission() const {
    return error == EACCES || error == EPERM;
}

std::optional<UpgradeExchange::BlockedPort> UpgradeExchange::checkLowPorts() const {
    if (isRunning())
        return std::nullopt;
    for (const quint16 port : {WakeUpPort, BootServerPort, TftpPort}) {
        const std::unique_ptr<platform::UdpSocket> probe = network.createSocket();
        if (!probe->bind(port))
            return BlockedPort{port, probe->lastBindError()};
    }
    return std::nullopt;
}

const char* UpgradeMessageKey(UpgradeMessage message) {
    switch (message) {
    case UpgradeMessage::NoClient:
        return "lang_Hint_UpNoClient";
    case UpgradeMessage::NoFileName:
        return "lang_Hint_UpNoFileName";
    case UpgradeMessage::NoSameNetwork:
        return "lang_Hint_UpNoSamNetwork";
    case UpgradeMessage::NoLocalAddress:
        return "lang_Hint_UpNoLocalAddress";
    case UpgradeMessage::ImageTooLarge:
        return "lang_Hint_UpImageTooLarge";
    case UpgradeMessage::ImageNotRegular:
        return "lang_Hint_UpImageNotRegular";
    case UpgradeMessage::ImageUnreadable:
        return "lang_Hint_UpImageUnreadable";
    case UpgradeMessage::Searching:
        return "lang_Hint_UpSearching";
    case UpgradeMessage::Ready:
        return "lang_Hint_UpReady";
    case UpgradeMessage::Progress:
        return "lang_Hint_UpProgress";
    case UpgradeMessage::Success:
        return "lang_Hint_UpSuccess";
    case UpgradeMessage::Failed:
        return "lang_Hint_Upfailed";
    case UpgradeMessage::TimeOut:
        return "lang_Hint_UpTimeOut";
    }
    return "";
}

UpgradeExchange::UpgradeExchange(platform::UdpNetwork& network, QObject* parent)
    : QObject(parent), network(network), timer(new QTimer(this)) {
    setObjectName(QStringLiteral("idpsrvr1"));
    timer->setObjectName(QString::fromLatin1(control::tmr_TmrOut));
    timer->setInterval(timings.discoveryMs);
    connect(timer, &QTimer::timeout, this, &UpgradeExchange::onTimeout);
}

UpgradeExchange::~UpgradeExchange() = default;

bool UpgradeExchange::isRunning() const {
    return current == UpgradeState::Discovery || current == UpgradeState::Transfer;
}

void UpgradeExchange::start(const UpgradeJob& job) {
    if (isRunning() || refused(job))
        return;
    imagePath = job.imagePath;
    cipherIsOff =
        DecideCipherOff(CipherRecordFor(job.deviceRecords, targetMac, job.selectedRecord));
    LastBlockSent = false;
    CipherStarted = false;
    PendingBlock = 0;
    RetryCount = -1;
    keptBlock.clear();
    m_next = {};
    m_progressShown.invalidate();
    enter(UpgradeState::Discovery);
    timer->start(timings.discoveryMs);
    emit message(UpgradeMessage::Searching, {});
    if (!openServer() || !openImage())
        return;
    emit progressChanged(0);
    sendWakeUp();
}

// The checks before anything opens. True when the job cannot start; it said why.
bool UpgradeExchange::refused(const UpgradeJob& job) {
    TargetIP = job.targetIP;
    TargetMAC = job.targetMAC;
    if (TargetIP.isEmpty() || TargetMAC.isEmpty()) {
        emit message(UpgradeMessage::NoClient, {});
        return true;
    }
    if (job.imagePath.isEmpty()) {
        emit message(UpgradeMessage::NoFileName, {});
        return true;
    }
    const std::optional<Ipv4Bytes> target = IpTextToBytes(TargetIP);
    if (!target) {
        fail(QStringLiteral("%1 is not an IPv4 address").arg(TargetIP));
        return true;
    }
    targetAddress = *target;
    if (network.interfaces().isEmpty()) {
        emit message(UpgradeMessage::NoLocalAddress, {});
        return true;
    }
    const std::optional<platform::LocalInterface> facing =
        network.interfaceFacing(addressOf(targetAddress));
    if (!facing) {
        emit message(UpgradeMessage::NoSameNetwork, {});
        return true;
    }
    localAddress = bytesOf(facing->address);
    if (!MacTextToBytes(TargetMAC, targetMac.data())) {
        fail(QStringLiteral("%1 is not a MAC address of six hexadecimal pairs").arg(TargetMAC));
        return true;
    }
    return !loadImage(job.imagePath);
}

// Only a regular file, and only as much as an upgrade carries: a pipe or /dev/zero chosen
// as the image must neither hang the window nor fill the memory.
bool UpgradeExchange::loadImage(const QString& path) {
    platform::FileFailure failure;
    const std::optional<QByteArray> bytes =
        platform::readRegularFile(path, MaxImageSize + 1, &failure);
    if (!bytes) {
        // No system error number: the file is there but is not a regular one.
        if (failure.errorNumber == 0)
            emit message(UpgradeMessage::ImageNotRegular, path);
        else
            emit message(UpgradeMessage::ImageUnreadable, failure.text());
        return false;
    }
    if (bytes->size() > MaxImageSize) {
        emit message(UpgradeMessage::ImageTooLarge, {});
        return false;
    }
    ImageStream.close();
    ImageStream.setData(*bytes);
    imageSize = bytes->size();
    return true;
}

bool UpgradeExchange::openServer() {
    closeServer();
    for (int i = 0; i < SocketCount; ++i) {
        sockets[i] = network.createSocket();
        connect(sockets[i].get(), &platform::UdpSocket::received, this,
                &UpgradeExchange::onDatagram);
        QString reason;
        if (!sockets[i]->bind(ServerPorts[i], &reason)) {
            fail(QStringLiteral("cannot bind UDP port %1: %2").arg(ServerPorts[i]).arg(reason));
            emit portBlocked({ServerPorts[i], sockets[i]->lastBindError()});
            return false;
        }
    }
    sockets[DataSocket]->setAnswerWait(timings.ackWait);
    return true;
}

// Sockets are closed, not destroyed: this may run inside one of their own signals.
void UpgradeExchange::closeServer() {
    for (const auto& socket : sockets) {
        if (socket)
            socket->close();
    }
}

bool UpgradeExchange::openImage() {
    ImageStream.close();
    return ImageStream.open(QIODevice::ReadOnly);
}

void UpgradeExchange::sendWakeUp() {
    sendFrom(WakeUpSocket, BuildWakeUp(targetMac),
             platform::Ipv4Address(QString(UpgradeBroadcastIP)), WakeUpPort);
}

bool UpgradeExchange::sendFrom(SocketIndex socket, const QByteArray& data,
                               const platform::Ipv4Address& to, quint16 port) {
    QString reason;
    if (sockets[socket]->send(data, to, port, &reason))
        return true;
    fail(QStringLiteral("cannot send to %1 port %2: %3").arg(to.toString()).arg(port).arg(reason));
    return false;
}

void UpgradeExchange::SendUpgradeData(qint32 block) {
    PendingBlock = block;
    if (m_next.number != block && !prepareBlock(block))
        return;
    const bool final = m_next.final;
    keptBlock = std::exchange(m_next, {}).datagram;
    LastBlockSent = final;
    reportProgress(block, final);
    sendKeptBlock();
    // The next block is read and enciphered now, while this one travels and is answered,
    // so that its acknowledgement finds it ready to go.
    if (!final && current == UpgradeState::Transfer)
        prepareBlock(block + 1);
}

// Reads and enciphers block b into m_next. False when no image is open (nothing is to be
// sent) or the read failed (the upgrade failed).
bool UpgradeExchange::prepareBlock(qint32 block) {
    if (!ImageStream.isOpen())
        return false;
    const qint64 position = qint64(block - 1) * BlockSize;
    const qint64 count = std::min<qint64>(BlockSize, imageSize - position);
    // Blocks normally follow each other: reading on needs no seek.
    const bool positioned = ImageStream.pos() == position || ImageStream.seek(position);
    QByteArray payload;
    if (count < 0 || !positioned || (payload = ImageStream.read(count)).size() != count) {
        fail(QStringLiteral("cannot read %1: %2").arg(imagePath, ImageStream.errorString()));
        return false;
    }
    if (!cipherIsOff) {
        if (!CipherStarted) {
            PC1Reset(imageKey);
            CipherStarted = true;
        }
        PC1CipherBuffer(reinterpret_cast<quint8*>(payload.data()), payload.size());
    }
    const bool final = count < BlockSize;
    if (final)
        ImageStream.close();
    m_next = {block, BuildDataBlock(block, payload), final};
    return true;
}

void UpgradeExchange::reportProgress(qint32 block, bool final) {
    if (!final && m_progressShown.isValid() && m_progressShown.elapsed() < timings.progressMs)
        return;
    m_progressShown.start();
    const int percent = final ? 100 : ProgressPercent(block, imageSize);
    emit message(UpgradeMessage::Progress, QStringLiteral("%1%").arg(percent));
    emit progressChanged(percent);
}

void UpgradeExchange::sendKeptBlock() {
    // The wait starts only after a successful send; after a failed one, fail has stopped the timer
    // and it must stay stopped.
    if (sendFrom(DataSocket, keptBlock, addressOf(targetAddress), ModuleDataPort))
        timer->start(timings.blockMs);
}

void UpgradeExchange::onDatagram(const platform::Datagram& datagram) {
    switch (datagram.localPort) {
    case BootServerPort:
        onBootRequest(datagram);
        break;
    case TftpPort:
        onReadRequest(datagram);
        break;
    case DataSourcePort:
        onAck(datagram);
        break;
    default:
        break; // the wake-up port only sends
    }
}

// Answered in every state the sockets are open in, whatever the requester's hardware
// address: only one module is woken.
void UpgradeExchange::onBootRequest(const platform::Datagram& datagram) {
    if (!IsBootRequest(datagram.data))
        return;
    if (isRunning())
        emit message(UpgradeMessage::Ready, {});
    // Broadcast, because the module is only now being told its address. The reply offers the
    // target address and names the local interface as the server.
    sendFrom(BootSocket, BuildBootReply(datagram.data, targetAddress, localAddress),
             platform::Ipv4Address(QString(UpgradeBroadcastIP)), BootClientPort);
}

// A read request (again) starts the transfer afresh: block 1 from the start of the image
// under a reset cipher.
void UpgradeExchange::onReadRequest(const platform::Datagram& datagram) {
    if (!isRunning() || !fromTarget(datagram) || !IsReadRequest(datagram.data))
        return;
    timer->stop();
    RetryCount = 0;
    if (!ImageStream.isOpen() && !openImage())
        return;
    LastBlockSent = false;
    CipherStarted = false;
    m_next = {}; // prepared under the cipher run that now starts afresh
    enter(UpgradeState::Transfer);
    SendUpgradeData(1);
}

// Only the acknowledgement of the pending block counts; any other number is a stale
// duplicate, and acting on it would send blocks twice.
void UpgradeExchange::onAck(const platform::Datagram& datagram) {
    if (current != UpgradeState::Transfer || !fromTarget(datagram))
        return;
    const std::optional<quint16> block = ParseAck(datagram.data);
    // Compared in 16 bits, the width of the number on the wire.
    if (!block || *block != quint16(PendingBlock))
        return;
    timer->stop();
    if (LastBlockSent)
        succeed();
    else
        SendUpgradeData(PendingBlock + 1);
}

// A resend repeats the kept datagram: the boot loader deciphers each block once, so a
// block prepared again under the running cipher would corrupt the image.
void UpgradeExchange::onTimeout() {
    // RetryCount is not reset between blocks. A module that falls silent after block 1 gets nine
    // resends, and the tenth time-out ends the upgrade: 10 x 2 s = 20 s with the default timings.
    if (current == UpgradeState::Transfer && RetryCount >= 0 && RetryCount < MaxResends) {
        ++RetryCount;
        sendKeptBlock();
    } else {
        timeOut();
    }
}

// Compared as text, as typed: a target written with leading zeros never matches.
bool UpgradeExchange::fromTarget(const platform::Datagram& datagram) const {
    return datagram.sender.toString() == TargetIP;
}

void UpgradeExchange::enter(UpgradeState state) {
    const bool wasRunning = isRunning();
    // Set before the signal, so a slot that asks for state() sees the new one. Discovery to
    // Transfer emits nothing, as both count as running.
    current = state;
    if (wasRunning != isRunning())
        emit runningChanged(isRunning());
}

void UpgradeExchange::succeed() {
    enter(UpgradeState::Succeeded);
    emit message(UpgradeMessage::Success, {});
    emit progressChanged(100); // the bar stays full to show the whole image went
}

void UpgradeExchange::timeOut() {
    closeServer();
    timer->stop();
    enter(UpgradeState::TimedOut);
    emit message(UpgradeMessage::TimeOut, {});
    emit progressChanged(0);
}

void UpgradeExchange::fail(const QString& reason) {
    // Everything is shut before the signals go out, so slots find the upgrade already over.
    closeServer();
    timer->stop();
    ImageStream.close();
    enter(UpgradeState::Failed);
    emit message(UpgradeMessage::Failed, reason);
    emit progressChanged(0);
}

void UpgradeExchange::stop() {
    closeServer();
    timer->stop();
    ImageStream.close();
    // Emits no message; listeners learn of the stop from runningChanged, and only if an upgrade
    // was running.
    enter(UpgradeState::Idle);
    emit progressChanged(0);
}

} // namespace devcfg
