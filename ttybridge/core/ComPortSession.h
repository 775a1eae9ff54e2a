// The client side of RFC 2217's COM-PORT-OPTION over one Telnet connection: the opening
// offers, the SET commands for a port's line settings, the answers to what the server
// negotiates, and what the server reports about its port.
#pragma once

#include "Telnet.h"

#include <LineSettings.h>

#include <QString>

#include <vector>

namespace ttybridge {

namespace comport {
inline constexpr quint8 Signature = 0;
inline constexpr quint8 SetBaudRate = 1;
inline constexpr quint8 SetDataSize = 2;
inline constexpr quint8 SetParity = 3;
inline constexpr quint8 SetStopSize = 4;
inline constexpr quint8 SetControl = 5;
inline constexpr quint8 FlowControlSuspend = 8;
inline constexpr quint8 FlowControlResume = 9;
// The server answers command c as c + ServerOffset.
inline constexpr quint8 ServerOffset = 100;
} // namespace comport

struct SessionEvent {
    enum class Kind {
        SettingsAnswered, // the server has answered all five settings; settings holds them
        ComPortRefused,   // the server will not take COM-PORT-OPTION
        SignatureReceived,
    };
    Kind kind;
    platform::LineSettings settings;
    QString text;
};

class ComPortSession : private telnet::Reader::Sink {
public:
    explicit ComPortSession(const QString& signature);

    // What the client says first on a new connection.
    QByteArray greeting();
    // The five SET commands; the next SettingsAnswered carries the server's answers to them.
    QByteArray setCommands(const platform::LineSettings& settings);
    // The five SET commands with the value that asks for the server's current setting.
    QByteArray requestCommands();

    // Splits bytes from the server: data for the device to toDevice, Telnet answers to
    // toServer; what the server reported waits in takeEvents().
    void receive(const char* bytes, qsizetype size, QByteArray& toDevice, QByteArray& toServer);
    std::vector<SessionEvent> takeEvents();

    // The server asked for a pause in the data it receives (flow control suspend).
    bool sendingSuspended() const { return m_suspended; }
    // The server refused binary transmission from the client: a CR goes out as CR NUL.
    bool sendsCrNul() const { return m_crNul; }

private:
    struct OptionState {
        bool on = false;
        bool asked = false; // a WILL or DO of ours waits for its answer
    };

    void data(const char* bytes, qsizetype size) override;
    void negotiation(quint8 verb, quint8 option) override;
    void subnegotiation(quint8 option, const QByteArray& payload) override;
    void negotiateLocal(quint8 verb, quint8 option);
    void negotiateRemote(quint8 verb, quint8 option);
    void serverReport(quint8 command, const QByteArray& value);
    void settingAnswered(int field);

    QString m_signature;
    telnet::Reader m_reader;
    OptionState m_local[256];
    OptionState m_remote[256];
    platform::LineSettings m_server;
    int m_answered = 0; // one bit per setting answered since the last commands
    bool m_suspended = false;
    bool m_crNul = false;
    QByteArray* m_toDevice = nullptr;
    QByteArray* m_toServer = nullptr;
    std::vector<SessionEvent> m_events;
};

} // namespace ttybridge
