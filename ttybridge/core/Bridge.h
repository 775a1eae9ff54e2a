// One bridge: the local device on one side, the module's TCP port on the other, bytes
// passed both ways, line settings carried with RFC 2217, the connection made again whenever
// it ends. Everything runs on one poll loop.
#pragma once

#include "ByteQueue.h"
#include "ComPortSession.h"
#include "ReconnectPolicy.h"
#include "StatusLog.h"

#include <LineSettings.h>
#include <PseudoTerminal.h>

#include <chrono>
#include <optional>

namespace ttybridge {

struct BridgeSettings {
    QString host;
    quint16 port = 0;
    bool rfc2217 = false;
    std::optional<quint32> baud;
    std::optional<platform::Frame> frame;
};

class Bridge {
public:
    // What the device's programs may write while there is no connection, sent after the
    // next connect; more is dropped and counted.
    static constexpr qsizetype DisconnectedBufferLimit = qsizetype(64) * 1024;
    // How often the device's line settings are looked at.
    static constexpr std::chrono::milliseconds SettingsCheckInterval{50};
    static constexpr std::chrono::milliseconds ConnectTimeout{5000};

    Bridge(const BridgeSettings& settings, platform::PseudoTerminal& device, StatusLog& log);
    ~Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // Runs until stopDescriptor becomes readable, then closes the connection.
    void run(int stopDescriptor);

private:
    using Clock = ReconnectPolicy::Clock;
    enum class State { Waiting, Connecting, Connected };

    void applyStartSettings();
    int pollTimeout(Clock::time_point now) const;
    short deviceEvents() const;
    short networkEvents() const;
    void handleTimers(Clock::time_point now);

    void startConnecting(Clock::time_point now);
    void finishConnecting(Clock::time_point now);
    void onConnected(Clock::time_point now);
    void connectionEnded(const QString& cause, Clock::time_point now);

    bool readDevice(); // false when nothing came
    void writeDevice();
    void readNetwork(Clock::time_point now);
    void writeNetwork(Clock::time_point now);
    bool takeNextChunk();
    void handleSessionEvents();

    void checkSettings();
    void reportDrops(Clock::time_point now, bool force);

    BridgeSettings m_settings;
    platform::PseudoTerminal& m_device;
    StatusLog& m_log;
    ReconnectPolicy m_policy;

    State m_state = State::Waiting;
    int m_socket = -1;
    Clock::time_point m_deadline; // of the wait or of the connection attempt
    Clock::time_point m_nextSettingsCheck;
    std::optional<ComPortSession> m_session;
    bool m_comPortRefused = false;

    platform::LineSettings m_deviceSeen; // as the device held them at the last look
    platform::LineSettings m_line;       // what the far port is to have
    bool m_lineChosen = false;           // false: take the server's settings on connect

    ByteQueue m_toNetwork; // raw bytes from the device
    ByteQueue m_toDevice;
    QByteArray m_commands;  // Telnet commands to go before the next data
    QByteArray m_chunk;     // raw data of the chunk being written, empty for commands
    QByteArray m_chunkWire; // the chunk as it goes on the wire
    qsizetype m_chunkSent = 0;
    QByteArray m_buffer;

    qint64 m_droppedUnreported = 0;
    qint64 m_droppedTotal = 0;
    Clock::time_point m_lastDropReport;
};

} // namespace ttybridge
