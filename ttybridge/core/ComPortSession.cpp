/*
 * Speaks the client side of Telnet with the COM-PORT option of RFC 2217, without touching a
 * socket: commands are returned or appended as bytes for the caller to send. The caller sends
 * greeting first, then setCommands or requestCommands, and passes what arrives to receive. The
 * reader splits that input and calls back into data, negotiation and subnegotiation, which fill
 * the caller's two buffers. Results for the caller, such as a full set of port settings, collect
 * as events until takeEvents fetches them.
 */
#include "ComPortSession.h"

#include <QtEndian>

namespace ttybridge {

using platform::FlowControl;
using platform::LineSettings;
using platform::Parity;
using platform::StopBits;

namespace {

using namespace telnet;

// Options the client takes on for itself, and options it lets the server take on.
bool acceptedLocally(quint8 option) {
    // COM-PORT is accepted only on this side, because the client offers it and the server agrees
    // with DO.
    return option == OptionBinary || option == OptionSuppressGoAhead || option == OptionComPort;
}
bool acceptedRemotely(quint8 option) {
    return option == OptionBinary || option == OptionSuppressGoAhead;
}

// Five bits, one for each setting that serverReport passes to settingAnswered, 0 to 4.
constexpr int AllAnswered = 0x1F;

QByteArray comPortCommand(quint8 command, const QByteArray& value) {
    return subnegotiation(OptionComPort, char(command) + value);
}

QByteArray byteValue(int value) {
    return QByteArray(1, char(value));
}

// The RFC's codes: parity 1 none .. 5 space; stop size 1, 2, then 1.5; flow 1 none,
// 2 XON/XOFF, 3 hardware. 0 asks for the current value.
int parityCode(Parity parity) {
    // The cast relies on the order of the enumerators, here and in the two functions below;
    // serverReport reverses it by subtracting 1. Reordering an enum would change what goes on the
    // wire.
    return int(parity) + 1;
}
int stopCode(StopBits stops) {
    return int(stops) + 1;
}
int flowCode(FlowControl flow) {
    return int(flow) + 1;
}

} // namespace

ComPortSession::ComPortSession(const QString& signature) : m_signature(signature) {}

QByteArray ComPortSession::greeting() {
    QByteArray out;
    for (const quint8 option : {OptionComPort, OptionBinary, OptionSuppressGoAhead}) {
        // Marks the offer as ours, so that the server's reply is taken as an answer and not
        // answered in turn.
        m_local[option].asked = true;
        out += telnet::negotiation(Will, option);
    }
    for (const quint8 option : {OptionBinary, OptionSuppressGoAhead}) {
        m_remote[option].asked = true;
        out += telnet::negotiation(Do, option);
    }
    return out;
}

QByteArray ComPortSession::setCommands(const LineSettings& settings) {
    // Forgets earlier answers, so the next SettingsAnswered needs replies to all five settings
    // again.
    m_answered = 0;
    QByteArray baud(4, Qt::Uninitialized);
    // The rate goes as four bytes, highest first: 9600 becomes 00 00 25 80 in hexadecimal.
    qToBigEndian(settings.baud, baud.data());
    return comPortCommand(comport::SetBaudRate, baud) +
           comPortCommand(comport::SetDataSize, byteValue(settings.dataBits)) +
           comPortCommand(comport::SetParity, byteValue(parityCode(settings.parity))) +
           comPortCommand(comport::SetStopSize, byteValue(stopCode(settings.stopBits))) +
           comPortCommand(comport::SetControl, byteValue(flowCode(settings.flow)));
}

// The server answers these with the same reports as setCommands, so both share the path through
// serverReport.
QByteArray ComPortSession::requestCommands() {
    m_answered = 0;
    return comPortCommand(comport::SetBaudRate, QByteArray(4, '\0')) +
           comPortCommand(comport::SetDataSize, byteValue(0)) +
           comPortCommand(comport::SetParity, byteValue(0)) +
           comPortCommand(comport::SetStopSize, byteValue(0)) +
           comPortCommand(comport::SetControl, byteValue(0));
}

void ComPortSession::receive(const char* bytes, qsizetype size, QByteArray& toDevice,
                             QByteArray& toServer) {
    // The reader's callbacks write through these pointers, which are valid only during feed; no
    // callback may run outside it.
    m_toDevice = &toDevice;
    m_toServer = &toServer;
    m_reader.feed(bytes, size, *this);
    m_toDevice = nullptr;
    m_toServer = nullptr;
}

std::vector<SessionEvent> ComPortSession::takeEvents() {
    // Leaves the list empty, so each event is handed out once.
    return std::exchange(m_events, {});
}

void ComPortSession::data(const char* bytes, qsizetype size) {
    m_toDevice->append(bytes, size);
}

void ComPortSession::negotiation(quint8 verb, quint8 option) {
    if (verb == Do || verb == Dont)
        negotiateLocal(verb, option);
    else
        negotiateRemote(verb, option);
}

// DO and DONT: what the server wants the client to do. Only a change of state is answered,
// and an answer to a request of ours is not answered again, so no negotiation loops.
void ComPortSession::negotiateLocal(quint8 verb, quint8 option) {
    OptionState& state = m_local[option];
    // Reading the mark also clears it: a reply uses it up, and a later DO or DONT counts as the
    // server's own request.
    const bool wasAsked = std::exchange(state.asked, false);
    if (verb == Do && acceptedLocally(option)) {
        // A DO for an option already on gets no answer, nor does one that replies to our WILL.
        if (!state.on && !wasAsked)
            *m_toServer += telnet::negotiation(Will, option);
        state.on = true;
        // Binary mode ends the NUL after a carriage return in what we send; other options leave
        // m_crNul as it is.
        m_crNul = m_crNul && option != OptionBinary;
    } else if (verb == Do) {
        *m_toServer += telnet::negotiation(Wont, option);
    } else if (state.on || wasAsked) {
        // A DONT that answers our offer is final and needs no WONT; one that switches off an
        // active option is confirmed.
        if (!wasAsked)
            *m_toServer += telnet::negotiation(Wont, option);
        state.on = false;
        if (option == OptionComPort)
            m_events.push_back({SessionEvent::Kind::ComPortRefused, {}, {}});
        m_crNul = m_crNul || option == OptionBinary;
    }
}

// WILL and WONT: what the server offers to do itself.
void ComPortSession::negotiateRemote(quint8 verb, quint8 option) {
    OptionState& state = m_remote[option];
    const bool wasAsked = std::exchange(state.asked, false);
    if (verb == Will && acceptedRemotely(option)) {
        if (!state.on && !wasAsked)
            *m_toServer += telnet::negotiation(Do, option);
        state.on = true;
        // In binary mode a NUL after a carriage return is data, so the reader must stop removing
        // it.
        if (option == OptionBinary)
            m_reader.setDropNulAfterCr(false);
    } else if (verb == Will) {
        *m_toServer += telnet::negotiation(Dont, option);
    } else if (state.on || wasAsked) {
        if (!wasAsked)
            *m_toServer += telnet::negotiation(Dont, option);
        state.on = false;
        if (option == OptionBinary)
            m_reader.setDropNulAfterCr(true);
    }
}

void ComPortSession::subnegotiation(quint8 option, const QByteArray& payload) {
    // Without a first byte there is no command to read.
    if (option != OptionComPort || payload.isEmpty())
        return;
    serverReport(quint8(payload[0]), payload.mid(1));
}

void ComPortSession::serverReport(quint8 command, const QByteArray& value) {
    // An empty value gives 0, which fails every range check below, so a report without a value
    // changes nothing.
    const int code = value.isEmpty() ? 0 : quint8(value[0]);
    // The server's codes are the client's plus a fixed offset; taking it off lets the same
    // constants serve both directions.
    switch (command - comport::ServerOffset) {
    case comport::Signature:
        // An empty signature asks for ours; one with text is the server's own.
        if (value.isEmpty())
            *m_toServer += comPortCommand(comport::Signature, m_signature.toUtf8());
        else
            m_events.push_back(
                {SessionEvent::Kind::SignatureReceived, {}, QString::fromUtf8(value)});
        break;
    case comport::SetBaudRate:
        if (value.size() == 4) {
            m_server.baud = qFromBigEndian<quint32>(value.constData());
            settingAnswered(0);
        }
        break;
    case comport::SetDataSize:
        // A value out of range is not stored and not counted as an answer, so the set stays
        // incomplete until a valid one comes.
        if (code >= 5 && code <= 8) {
            m_server.dataBits = code;
            settingAnswered(1);
        }
        break;
    case comport::SetParity:
        if (code >= 1 && code <= 5) {
            m_server.parity = Parity(code - 1);
            settingAnswered(2);
        }
        break;
    case comport::SetStopSize:
        if (code >= 1 && code <= 3) {
            m_server.stopBits = StopBits(code - 1);
            settingAnswered(3);
        }
        break;
    case comport::SetControl: // only the flow control answers; DTR, RTS and break are not set
        if (code >= 1 && code <= 3) {
            m_server.flow = FlowControl(code - 1);
            settingAnswered(4);
        }
        break;
    case comport::FlowControlSuspend:
        m_suspended = true;
        break;
    case comport::FlowControlResume:
        m_suspended = false;
        break;
    default: // line and modem state notifications, acknowledgements of masks and purges
        break;
    }
}

void ComPortSession::settingAnswered(int field) {
    // Baud to flow control set 1, 2, 4, 8 and 16, together 31. A repeated answer sets the same bit
    // again and cannot stand in for a missing one. Once the set is complete, each further valid
    // report adds another event with the updated settings.
    m_answered |= 1 << field;
    if (m_answered == AllAnswered)
        m_events.push_back({SessionEvent::Kind::SettingsAnswered, m_server, {}});
}

} // namespace ttybridge
