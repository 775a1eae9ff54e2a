/*
 * Plays the module's side of a serial line over a pseudo-terminal. Bytes from the program reach
 * onReadable() through the socket notifier, gather in m_input, and are cut into commands by
 * handleInput(). Replies go through answer(), which writes them at once or queues them in
 * m_pending for the byte timer. A read command returns m_record and an accepted write replaces it.
 * Nothing is received until open() has created the notifier; hangUp() takes everything down again
 * and also serves the destructor.
 */
#include "SerialModule.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

constexpr quint8 Head = 0x55;
constexpr quint8 ReadCode = 0xBC;
constexpr quint8 WriteCode = 0xBA;
constexpr int ByteGapMs = 3;

QString systemError(const char* what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

bool fail(QString* error, const QString& reason) {
    if (error)
        *error = reason;
    return false;
}

} // namespace

SerialModule::SerialModule(const modsetup::ConfigRecord& record, QByteArray version,
                           QObject* parent)
    : QObject(parent), m_record(record), m_version(std::move(version)) {
    m_byteTimer.setInterval(ByteGapMs);
    connect(&m_byteTimer, &QTimer::timeout, this, &SerialModule::sendNextByte);
}

SerialModule::~SerialModule() {
    hangUp();
}

bool SerialModule::open(QString* error) {
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_master < 0)
        return fail(error, systemError("posix_openpt"));
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        hangUp();
        return fail(error, systemError("grantpt"));
    }
    m_slaveName = QString::fromLocal8Bit(::ptsname(m_master));
    // The slave can be opened only after grantpt and unlockpt. Holding it open also keeps reads on
    // the master from failing when the program closes its own end.
    m_slaveHold = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_slaveHold < 0) {
        hangUp();
        return fail(error, systemError("open slave"));
    }
    // Raw from the start, so the line never echoes or edits what the program writes.
    termios settings{};
    ::tcgetattr(m_slaveHold, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(m_slaveHold, TCSANOW, &settings);
    m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &SerialModule::onReadable);
    return true;
}

void SerialModule::hangUp() {
    m_byteTimer.stop();
    // The notifier watches m_master, so it goes before the descriptor is closed. Setting both
    // descriptors to -1 afterwards makes a second call, such as the one from the destructor,
    // harmless.
    m_notifier.reset();
    if (m_slaveHold >= 0)
        ::close(m_slaveHold);
    if (m_master >= 0)
        ::close(m_master);
    m_slaveHold = -1;
    m_master = -1;
}

void SerialModule::onReadable() {
    char buffer[256];
    const ssize_t count = ::read(m_master, buffer, sizeof buffer);
    // The master is non-blocking, so a read can come back with nothing. Input beyond 256 bytes
    // stays in the terminal and makes the notifier fire again.
    if (count <= 0)
        return;
    m_input.append(buffer, count);
    handleInput();
}

void SerialModule::handleInput() {
    // A read may end inside a command or hold several, so the loop takes whole commands and leaves
    // an unfinished one in m_input for the next read.
    while (!m_input.isEmpty()) {
        QByteArray command;
        if (m_input.startsWith("VR") ||
            (m_input.size() >= 2 && quint8(m_input[0]) == Head && quint8(m_input[1]) == ReadCode)) {
            command = m_input.left(2);
        } else if (m_input.size() >= 2 && quint8(m_input[0]) == Head &&
                   quint8(m_input[1]) == WriteCode) {
            if (m_input.size() < modsetup::ConfigFrameSize)
                return; // the rest of the frame is still on its way
            command = m_input.left(modsetup::ConfigFrameSize);
        } else if (m_input.size() < 2 && (m_input[0] == 'V' || quint8(m_input[0]) == Head)) {
            return;
        } else {
            // Dropping one byte at a time finds the next command start. With 55 55 BC the first 55
            // goes, and the remaining 55 BC is then taken as a read command.
            m_input.remove(0, 1); // line noise
            continue;
        }
        m_input.remove(0, command.size());
        emit commandReceived(command);
        if (m_silent)
            continue;
        // The replacement serves one command and is then empty again. It also skips the normal
        // handling, so a write answered this way leaves m_record as it was.
        if (!m_nextAnswer.isEmpty()) {
            answer(std::exchange(m_nextAnswer, QByteArray()));
            continue;
        }
        if (command == "VR") {
            answer(m_version);
        } else if (quint8(command[1]) == ReadCode) {
            answer(configAnswer());
        } else {
            const auto body = std::span(reinterpret_cast<const quint8*>(command.constData()) + 2,
                                        modsetup::ConfigRecordSize);
            // The sum covers the record without the two leading bytes. On a mismatch the answer is
            // E followed by the sum computed here, and the record stays unchanged.
            const quint8 sum = modsetup::checksum(body);
            if (sum != quint8(command[modsetup::FrameChecksumOffset])) {
                answer(QByteArray("E") + char(sum));
                continue;
            }
            std::copy(body.begin(), body.end(), m_record.begin());
            answer("K");
        }
    }
}

// 32 bytes: head, answer code, record, then the checksum at byte 30 (byte 31 spare) or,
// after a data byte at 30, the sum of bytes 2..30 at byte 31.
QByteArray SerialModule::configAnswer() const {
    QByteArray frame = modsetup::frameOfRecord(m_record) + char(0);
    const quint8 sum = modsetup::checksum(m_record);
    switch (m_checksumPlace) {
    case ChecksumPlace::Byte30:
        break;
    case ChecksumPlace::Byte31:
        // The extra data byte counts towards the sum: a record sum of F0 gives F0 + 5A = 14A, of
        // which 4A is stored at byte 31.
        frame[30] = char(0x5A);
        frame[31] = char(quint8(sum + 0x5A));
        break;
    case ChecksumPlace::Wrong:
        frame[30] = char(quint8(sum + 1));
        frame[31] = char(quint8(sum + 7));
        break;
    }
    return frame;
}

void SerialModule::answer(const QByteArray& bytes) {
    if (m_byteByByte) {
        m_pending += bytes;
        // Answers queue behind bytes still waiting, so two answers do not mix. "V413" takes four
        // ticks of 3 ms, and the fifth tick finds nothing left and stops the timer.
        m_byteTimer.start();
        return;
    }
    writeToLine(bytes);
}

// A full pseudo-terminal buffer drops the answer, as a line without a listener would.
void SerialModule::writeToLine(const QByteArray& bytes) {
    if (m_master < 0)
        return;
    [[maybe_unused]] const ssize_t written =
        ::write(m_master, bytes.constData(), static_cast<size_t>(bytes.size()));
}

void SerialModule::sendNextByte() {
    if (m_pending.isEmpty() || m_master < 0) {
        m_byteTimer.stop();
        return;
    }
    writeToLine(m_pending.left(1));
    m_pending.remove(0, 1);
}

} // namespace sim
