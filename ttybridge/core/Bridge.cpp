/*
 * Moves bytes between a pseudo-terminal and a TCP socket on a single thread, with one poll call
 * deciding what is ready. Device bytes wait in m_toNetwork, are cut into chunks and go out through
 * writeNetwork; network bytes pass through the Telnet session, if there is one, into m_toDevice.
 * The state goes from Waiting to Connecting to Connected, and a connection that fails or ends
 * comes back to Waiting through connectionEnded, which also saves unsent data. Line settings are
 * polled on a timer and sent as Telnet commands ahead of data.
 */
#include "Bridge.h"

#include "TcpConnection.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ttybridge {

using platform::LineSettings;
using platform::StopBits;
using std::chrono::milliseconds;

namespace {

constexpr qsizetype ReadSize = qsizetype(64) * 1024;
constexpr qsizetype ChunkSize = qsizetype(64) * 1024;
constexpr milliseconds DropReportInterval{1000};
// Each wake-up writes at most this many times to one side, so the other side gets its turn.
constexpr int WritesPerWake = 8;

// The settings the device carries (bit rate, stop bits, flow control) taken into line;
// data bits and parity stay: a pseudo-terminal cannot hold them. Two stop bits on the
// device are how it holds 1.5.
LineSettings withDeviceSettings(LineSettings line, const LineSettings& device) {
    // With 1.5 stop bits in line and two on the device, 1.5 stays; with one in line and two on the
    // device, the result is two.
    line.baud = device.baud;
    if (!(device.stopBits == StopBits::Two && line.stopBits == StopBits::OneAndHalf))
        line.stopBits = device.stopBits;
    line.flow = device.flow;
    return line;
}

} // namespace

Bridge::Bridge(const BridgeSettings& settings, platform::PseudoTerminal& device, StatusLog& log)
    : m_settings(settings), m_device(device), m_log(log), m_buffer(ReadSize, Qt::Uninitialized) {
    applyStartSettings();
}

Bridge::~Bridge() {
    if (m_socket >= 0)
        ::close(m_socket);
}

// Starts from what the device holds, so a setting not given on the command line keeps the device's
// value. With neither baud nor frame given, m_lineChosen stays false and an RFC 2217 connection
// asks the server for its settings instead of imposing any.
void Bridge::applyStartSettings() {
    m_line = m_device.lineSettings();
    if (m_settings.baud)
        m_line.baud = *m_settings.baud;
    if (m_settings.frame) {
        m_line.dataBits = m_settings.frame->dataBits;
        m_line.parity = m_settings.frame->parity;
        m_line.stopBits = m_settings.frame->stopBits;
    }
    m_lineChosen = m_settings.baud || m_settings.frame;
    QString error;
    if (m_lineChosen && !m_device.apply(m_line, &error))
        m_log.note(error);
    // Read back after apply, because the device may hold something other than m_line. Otherwise
    // checkSettings would take the bridge's own change for one made by a program.
    m_deviceSeen = m_device.lineSettings();
}

void Bridge::run(int stopDescriptor) {
    startConnecting(Clock::now());
    m_nextSettingsCheck = Clock::now() + SettingsCheckInterval;
    for (;;) {
        // The socket is last so that it can be left out by passing a count of 2 while there is
        // none.
        pollfd watched[3] = {{stopDescriptor, POLLIN, 0},
                             {m_device.masterDescriptor(), deviceEvents(), 0},
                             {m_socket, networkEvents(), 0}};
        const int ready = ::poll(watched, m_socket >= 0 ? 3 : 2, pollTimeout(Clock::now()));
        // An interrupted poll is not an error: the pass goes on without events, and the byte from
        // a stop signal is seen by this or the next poll.
        if (ready < 0 && errno != EINTR)
            break;
        if (watched[0].revents)
            break;
        const Clock::time_point now = Clock::now();
        // Device data is sent in the same pass instead of waiting for another poll to report
        // POLLOUT.
        if ((watched[1].revents & (POLLIN | POLLHUP | POLLERR)) && readDevice() &&
            m_state == State::Connected)
            writeNetwork(now);
        if (watched[1].revents & POLLOUT)
            writeDevice();
        // The write above may have ended the connection and closed the socket; the events polled
        // for it then no longer count.
        const short network = m_socket >= 0 ? watched[2].revents : 0;
        if (m_state == State::Connecting && network)
            finishConnecting(now);
        else if (m_state == State::Connected && (network & (POLLIN | POLLHUP | POLLERR)))
            readNetwork(now);
        if (m_state == State::Connected && (network & POLLOUT))
            writeNetwork(now);
        handleTimers(now);
    }
    // Only ends the traffic; the destructor closes the descriptor.
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
    // Forced, so that drops from the last second before the stop are still reported.
    reportDrops(Clock::now(), true);
}

// Sleeps until the nearest of the settings check, the connection deadline and the next drop
// report.
int Bridge::pollTimeout(Clock::time_point now) const {
    Clock::time_point next = m_nextSettingsCheck;
    if (m_state != State::Connected)
        next = std::min(next, m_deadline);
    if (m_droppedUnreported > 0)
        next = std::min(next, m_lastDropReport + DropReportInterval);
    // Rounded up, because a wait of 0.4 ms cut to 0 would make the loop spin until the deadline. A
    // deadline already past gives a negative wait, which the clamp turns into 0.
    const auto wait = std::chrono::ceil<milliseconds>(next - now).count();
    return int(std::clamp<qint64>(wait, 0, SettingsCheckInterval.count()));
}

// While connected the device is read only as fast as the network takes it; while not, it
// is read into the bounded buffer (and beyond it counted as dropped), as a serial line
// without a cable would go on sending.
short Bridge::deviceEvents() const {
    // POLLOUT is asked for only when bytes wait: a device that is ready to write would otherwise
    // wake the loop at once, every time.
    short events = m_toDevice.isEmpty() ? 0 : POLLOUT;
    if (m_state != State::Connected || m_toNetwork.size() < DisconnectedBufferLimit)
        events |= POLLIN;
    return events;
}

short Bridge::networkEvents() const {
    // A connection being set up without blocking shows its end, good or bad, as writability;
    // finishConnecting then finds out which.
    if (m_state == State::Connecting)
        return POLLOUT;
    // With 64 KiB waiting for the device, the socket is no longer read, so TCP slows the server
    // down instead of the queue growing.
    short events = m_toDevice.size() < DisconnectedBufferLimit ? POLLIN : 0;
    if (!m_chunkWire.isEmpty() || !m_commands.isEmpty())
        events |= POLLOUT;
    return events;
}

void Bridge::handleTimers(Clock::time_point now) {
    if (now >= m_nextSettingsCheck) {
        checkSettings();
        // Counted from now and not from the missed time, so a late pass does not bring a burst of
        // checks. The check comes before startConnecting so that a new connection gets the latest
        // settings.
        m_nextSettingsCheck = now + SettingsCheckInterval;
    }
    if (m_state == State::Waiting && now >= m_deadline)
        startConnecting(now);
    else if (m_state == State::Connecting && now >= m_deadline)
        connectionEnded(QStringLiteral("no answer within %1 s (is the module on, wired, and in "
                                       "this PC's network?)")
                            .arg(ConnectTimeout.count() / 1000),
                        now);
    reportDrops(now, false);
}

void Bridge::startConnecting(Clock::time_point now) {
    const ConnectAttempt attempt = ttybridge::startConnecting(m_settings.host, m_settings.port);
    if (attempt.descriptor < 0) {
        m_state = State::Connecting; // so the failure reads as a failed attempt
        connectionEnded(attempt.cause, now);
        return;
    }
    m_socket = attempt.descriptor;
    m_state = State::Connecting;
    m_deadline = now + ConnectTimeout;
    // A connection can be complete at once; there is then nothing left to poll for.
    if (attempt.connected)
        onConnected(now);
}

void Bridge::finishConnecting(Clock::time_point now) {
    const QString cause = connectResult(m_socket, m_settings.port);
    if (cause.isEmpty())
        onConnected(now);
    else
        connectionEnded(cause, now);
}

// Queues the session's opening commands before the first write, so they precede data kept from the
// time without a connection.
void Bridge::onConnected(Clock::time_point now) {
    m_state = State::Connected;
    m_policy.connected(now);
    tuneConnection(m_socket);
    m_log.connected();
    reportDrops(now, true);
    if (m_settings.rfc2217) {
        // Telnet options belong to one connection, so each gets a new session, and a server that
        // refused the option before is asked again.
        m_session.emplace(QStringLiteral("ttybridge"));
        m_comPortRefused = false;
        m_commands = m_session->greeting();
        if (m_lineChosen) {
            m_commands += m_session->setCommands(m_line);
            m_log.settingsSent(m_line);
        } else {
            m_commands += m_session->requestCommands();
        }
    }
    writeNetwork(now);
}

// Handles failed attempts as well as lost connections. m_toDevice is left alone, so bytes already
// received still reach the device.
void Bridge::connectionEnded(const QString& cause, Clock::time_point now) {
    const bool wasConnected = m_state == State::Connected;
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    // The part of the chunk that never reached the socket goes again on the next connection.
    const bool crNul = m_session && m_session->sendsCrNul();
    // This must run before the chunk and the session are cleared, since it needs both. A chunk of
    // commands has an empty m_chunk, so none of it comes back; the next session writes its own.
    m_toNetwork.prepend(m_chunk.mid(telnet::bytesCovered(m_chunk, m_chunkSent, crNul)));
    // The oldest bytes stay. If a full chunk of 65536 bytes comes back before 1000 queued ones,
    // those 1000 are cut and counted.
    m_droppedUnreported += m_toNetwork.truncate(DisconnectedBufferLimit);
    m_chunk.clear();
    m_chunkWire.clear();
    m_chunkSent = 0;
    m_commands.clear();
    m_session.reset();
    m_state = State::Waiting;
    const milliseconds pause = m_policy.pauseAfterFailure(now);
    m_deadline = now + pause;
    m_log.disconnected(cause, pause, wasConnected);
}

// Reads what the device has, a few reads at a time (a pseudo-terminal hands out at most a
// few kilobytes per read), and sends it straight on when nothing else waits.
bool Bridge::readDevice() {
    qsizetype got = 0;
    for (int round = 0; round < WritesPerWake && got < ReadSize; ++round) {
        const ssize_t n =
            ::read(m_device.masterDescriptor(), m_buffer.data() + got, size_t(ReadSize - got));
        if (n <= 0)
            break;
        got += n;
    }
    if (got == 0)
        return false;
    qsizetype kept = got;
    if (m_state != State::Connected) {
        // With 60000 bytes waiting and 10000 read, 5536 are kept and 4464 counted as dropped.
        kept = std::min<qsizetype>(
            got, std::max<qsizetype>(0, DisconnectedBufferLimit - m_toNetwork.size()));
        m_droppedUnreported += got - kept;
    }
    qsizetype sent = 0;
    // The short cut is only for raw TCP, since Telnet data needs encoding first, and only with
    // nothing waiting, or these bytes would overtake older ones.
    if (m_state == State::Connected && !m_session && m_chunkWire.isEmpty() &&
        m_toNetwork.isEmpty()) {
        // A failed send counts as 0 bytes sent: everything is queued, and the writeNetwork that
        // run calls next deals with the error.
        sent = qMax<ssize_t>(
            0, ::send(m_socket, m_buffer.constData(), size_t(kept), MSG_NOSIGNAL | MSG_DONTWAIT));
    }
    m_toNetwork.append(m_buffer.constData() + sent, kept - sent);
    // Also false when the direct send took everything, as run then has nothing to write.
    return !m_toNetwork.isEmpty();
}

void Bridge::writeDevice() {
    for (int round = 0; round < WritesPerWake && !m_toDevice.isEmpty(); ++round) {
        const ssize_t put =
            ::write(m_device.masterDescriptor(), m_toDevice.data(), size_t(m_toDevice.size()));
        // What was not written stays in the queue, and deviceEvents asks for POLLOUT again.
        if (put <= 0)
            return;
        m_toDevice.drop(put);
    }
}

void Bridge::readNetwork(Clock::time_point now) {
    const ssize_t got = ::recv(m_socket, m_buffer.data(), size_t(ReadSize), 0);
    // Zero bytes from recv means the server closed its side in order, unlike the errors below.
    if (got == 0) {
        connectionEnded(QStringLiteral("the server closed the connection (the module restarted, "
                                       "or another client took its place)"),
                        now);
        return;
    }
    if (got < 0) {
        if (errno != EAGAIN && errno != EINTR)
            connectionEnded(connectionCause(errno, m_settings.port), now);
        return;
    }
    if (!m_session) {
        // Straight from the read buffer when nothing waits before it.
        const ssize_t put = m_toDevice.isEmpty() ? ::write(m_device.masterDescriptor(),
                                                           m_buffer.constData(), size_t(got))
                                                 : 0;
        // A failed or partial write leaves the rest to the queue; 1000 bytes received and 300
        // written queue the last 700.
        m_toDevice.append(m_buffer.constData() + qMax<ssize_t>(put, 0),
                          got - qMax<ssize_t>(put, 0));
    } else {
        QByteArray data;
        // Answers the session owes the server are added to m_commands and sent at the end of this
        // method.
        m_session->receive(m_buffer.constData(), got, data, m_commands);
        m_toDevice.append(data);
        handleSessionEvents();
    }
    writeDevice();
    if (!m_commands.isEmpty())
        writeNetwork(now);
}

// May end the connection, which resets m_socket and m_session, so callers must not rely on either
// afterwards.
void Bridge::writeNetwork(Clock::time_point now) {
    for (int round = 0; round < WritesPerWake; ++round) {
        if (m_chunkWire.isEmpty() && !takeNextChunk())
            return;
        const ssize_t sent = ::send(m_socket, m_chunkWire.constData() + m_chunkSent,
                                    size_t(m_chunkWire.size() - m_chunkSent), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno != EAGAIN && errno != EINTR)
                connectionEnded(connectionCause(errno, m_settings.port), now);
            return;
        }
        m_chunkSent += sent;
        // A partial send means the socket is full. The chunk stays, with m_chunkSent marking where
        // to go on, and no other chunk starts before it is finished.
        if (m_chunkSent < m_chunkWire.size())
            return;
        m_chunk.clear();
        m_chunkWire.clear();
        m_chunkSent = 0;
    }
}

// Telnet commands go first; data waits while the server has asked for a pause.
bool Bridge::takeNextChunk() {
    if (!m_commands.isEmpty()) {
        // m_chunk stays empty here, which marks the chunk as commands for connectionEnded.
        // Commands enter only between chunks, so they never split an encoded byte sequence.
        m_chunkWire = std::exchange(m_commands, {});
        return true;
    }
    if (m_toNetwork.isEmpty() || (m_session && m_session->sendingSuspended()))
        return false;
    // The raw bytes are kept beside the encoded ones so that the unsent part can be queued again,
    // unencoded, if the connection ends.
    m_chunk = m_toNetwork.front(ChunkSize);
    m_toNetwork.drop(m_chunk.size());
    if (m_session)
        telnet::appendData(m_chunkWire, m_chunk.constData(), m_chunk.size(),
                           m_session->sendsCrNul());
    else
        m_chunkWire = m_chunk;
    return true;
}

void Bridge::handleSessionEvents() {
    for (const SessionEvent& event : m_session->takeEvents()) {
        switch (event.kind) {
        case SessionEvent::Kind::SettingsAnswered: {
            m_log.settingsAnswered(event.settings);
            if (m_lineChosen)
                break;
            // Nothing chosen here yet: the device takes on the server's port settings.
            m_line = event.settings;
            // From now on these count as chosen, so a later connection sends them instead of
            // asking again.
            m_lineChosen = true;
            QString error;
            if (!m_device.apply(m_line, &error))
                m_log.note(error);
            m_deviceSeen = m_device.lineSettings();
            break;
        }
        case SessionEvent::Kind::ComPortRefused:
            // The connection stays up and carries data; only settings are held back, until
            // onConnected clears this flag.
            m_comPortRefused = true;
            m_log.note(QStringLiteral("the server refuses COM-PORT-OPTION: line settings are not "
                                      "carried; is it an RFC 2217 server? (without --rfc2217 the "
                                      "bytes go as raw TCP)"));
            break;
        case SessionEvent::Kind::SignatureReceived:
            m_log.note(QStringLiteral("the server calls itself %1").arg(event.text));
            break;
        }
    }
}

// Finds changes by comparing with the last look. A change that leaves m_line as it was, such as
// the device showing two stop bits for a line of 1.5, sends nothing.
void Bridge::checkSettings() {
    const LineSettings device = m_device.lineSettings();
    if (device == m_deviceSeen)
        return;
    m_deviceSeen = device;
    const LineSettings line = withDeviceSettings(m_line, device);
    if (line == m_line)
        return;
    m_line = line;
    m_lineChosen = true;
    if (!m_settings.rfc2217) {
        m_log.settingsChanged(m_line);
        return;
    }
    // This also guards the use of m_session below, which exists only while connected with RFC
    // 2217.
    if (m_state != State::Connected || m_comPortRefused) {
        m_log.note(QStringLiteral("the device's line settings are now %1; they go to the server "
                                  "on the next connect")
                       .arg(describe(m_line)));
        return;
    }
    m_commands += m_session->setCommands(m_line);
    m_log.settingsSent(m_line);
    writeNetwork(Clock::now());
}

// Joins drops into one report per interval: after a report, losses 200 ms and 700 ms later appear
// together once 1000 ms have passed. With force set, only a count of zero holds the report back.
void Bridge::reportDrops(Clock::time_point now, bool force) {
    if (m_droppedUnreported == 0 || (!force && now < m_lastDropReport + DropReportInterval))
        return;
    m_droppedTotal += m_droppedUnreported;
    m_log.bytesDropped(m_droppedUnreported, m_droppedTotal, DisconnectedBufferLimit);
    m_droppedUnreported = 0;
    m_lastDropReport = now;
}

} // namespace ttybridge
