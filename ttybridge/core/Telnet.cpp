#include "Telnet.h"

#include <cstring>

namespace ttybridge::telnet {

namespace {

constexpr char Cr = '\r';

} // namespace

void Reader::feed(const char* bytes, qsizetype size, Sink& sink) {
    const char* next = bytes;
    const char* const end = bytes + size;
    while (next < end) {
        if (m_state == State::Data) {
            next = feedData(next, end, sink);
            continue;
        }
        const quint8 byte = quint8(*next++);
        switch (m_state) {
        case State::AfterCr:
            m_state = State::Data;
            if (byte != 0)
                --next;
            break;
        case State::Command:
        case State::Verb:
            feedCommand(byte, sink);
            break;
        default:
            feedSub(byte, sink);
            break;
        }
    }
}

// Hands on the data up to the next IAC (or CR that may carry a NUL) in one piece.
const char* Reader::feedData(const char* next, const char* end, Sink& sink) {
    const char* stop = static_cast<const char*>(std::memchr(next, char(Iac), size_t(end - next)));
    if (m_dropNulAfterCr) {
        const char* cr =
            static_cast<const char*>(std::memchr(next, Cr, size_t((stop ? stop : end) - next)));
        if (cr) {
            sink.data(next, cr + 1 - next);
            m_state = State::AfterCr;
            return cr + 1;
        }
    }
    if (!stop) {
        sink.data(next, end - next);
        return end;
    }
    if (stop > next)
        sink.data(next, stop - next);
    m_state = State::Command;
    return stop + 1;
}

void Reader::feedCommand(quint8 byte, Sink& sink) {
    if (m_state == State::Verb) {
        sink.negotiation(m_verb, byte);
        m_state = State::Data;
        return;
    }
    m_state = State::Data;
    if (byte == Iac) {
        const char escaped = char(Iac);
        sink.data(&escaped, 1);
    } else if (byte >= Will) {
        m_verb = byte;
        m_state = State::Verb;
    } else if (byte == Sb) {
        m_sub.clear();
        m_state = State::SubOption;
    }
    // Every other command (NOP, go ahead, break, ...) carries nothing for a serial line.
}

void Reader::feedSub(quint8 byte, Sink& sink) {
    switch (m_state) {
    case State::SubOption:
        m_subOption = byte;
        m_state = State::Sub;
        break;
    case State::Sub:
        if (byte == Iac)
            m_state = State::SubCommand;
        else if (m_sub.size() < LongestSubnegotiation)
            m_sub.append(char(byte));
        break;
    default: // after an IAC inside a subnegotiation
        if (byte == Iac) {
            if (m_sub.size() < LongestSubnegotiation)
                m_sub.append(char(Iac));
            m_state = State::Sub;
            return;
        }
        // IAC SE ends it; any other command ends it too, as a peer that forgot the SE means.
        sink.subnegotiation(m_subOption, m_sub);
        m_state = State::Command;
        if (byte != Se)
            feedCommand(byte, sink);
        else
            m_state = State::Data;
        break;
    }
}

void appendData(QByteArray& out, const char* bytes, qsizetype size, bool crNul) {
    const char* next = bytes;
    const char* const end = bytes + size;
    while (next < end) {
        const char* stop =
            static_cast<const char*>(std::memchr(next, char(Iac), size_t(end - next)));
        if (crNul) {
            const char* cr =
                static_cast<const char*>(std::memchr(next, Cr, size_t((stop ? stop : end) - next)));
            if (cr) {
                out.append(next, cr + 1 - next).append('\0');
                next = cr + 1;
                continue;
            }
        }
        if (!stop) {
            out.append(next, end - next);
            return;
        }
        out.append(next, stop + 1 - next).append(char(Iac));
        next = stop + 1;
    }
}

qsizetype bytesCovered(const QByteArray& bytes, qsizetype encodedCount, bool crNul) {
    qsizetype encoded = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char byte = bytes[i];
        encoded += (byte == char(Iac) || (crNul && byte == Cr)) ? 2 : 1;
        if (encoded > encodedCount)
            return i;
    }
    return bytes.size();
}

QByteArray negotiation(quint8 verb, quint8 option) {
    const char bytes[] = {char(Iac), char(verb), char(option)};
    return QByteArray(bytes, 3);
}

QByteArray subnegotiation(quint8 option, const QByteArray& payload) {
    QByteArray out;
    out.append(char(Iac)).append(char(Sb)).append(char(option));
    appendData(out, payload.constData(), payload.size(), false);
    out.append(char(Iac)).append(char(Se));
    return out;
}

} // namespace ttybridge::telnet
