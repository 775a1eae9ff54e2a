// The Telnet stream (RFC 854 and 855) as an RFC 2217 server speaks it: data with every 0xFF
// doubled, option negotiation and subnegotiations. A reader splits a received stream and
// keeps its place across reads; the writer helpers build what goes out.
#pragma once

#include <QByteArray>

namespace ttybridge::telnet {

inline constexpr quint8 Se = 240;
inline constexpr quint8 Sb = 250;
inline constexpr quint8 Will = 251;
inline constexpr quint8 Wont = 252;
inline constexpr quint8 Do = 253;
inline constexpr quint8 Dont = 254;
inline constexpr quint8 Iac = 255;

inline constexpr quint8 OptionBinary = 0;
inline constexpr quint8 OptionEcho = 1;
inline constexpr quint8 OptionSuppressGoAhead = 3;
inline constexpr quint8 OptionComPort = 44;

class Reader {
public:
    class Sink {
    public:
        virtual ~Sink() = default;
        virtual void data(const char* bytes, qsizetype size) = 0;
        virtual void negotiation(quint8 verb, quint8 option) = 0;
        virtual void subnegotiation(quint8 option, const QByteArray& payload) = 0;
    };

    // A subnegotiation longer than this is cut; RFC 2217's longest is a signature.
    static constexpr qsizetype LongestSubnegotiation = 512;

    void feed(const char* bytes, qsizetype size, Sink& sink);
    // A peer that sends in Telnet's default (not binary) mode follows each CR with a NUL
    // that is no data; with this set the NUL is dropped.
    void setDropNulAfterCr(bool drop) { m_dropNulAfterCr = drop; }

private:
    enum class State { Data, AfterCr, Command, Verb, SubOption, Sub, SubCommand };

    const char* feedData(const char* next, const char* end, Sink& sink);
    void feedCommand(quint8 byte, Sink& sink);
    void feedSub(quint8 byte, Sink& sink);

    State m_state = State::Data;
    quint8 m_verb = 0;
    quint8 m_subOption = 0;
    QByteArray m_sub;
    bool m_dropNulAfterCr = false;
};

// Appends bytes as Telnet data: each 0xFF doubled, and with crNul each CR followed by NUL.
void appendData(QByteArray& out, const char* bytes, qsizetype size, bool crNul);
// How many of bytes the first encodedCount bytes of their encoded form hold completely.
qsizetype bytesCovered(const QByteArray& bytes, qsizetype encodedCount, bool crNul);
QByteArray negotiation(quint8 verb, quint8 option);
// IAC SB option payload IAC SE, with 0xFF doubled in the payload.
QByteArray subnegotiation(quint8 option, const QByteArray& payload);

} // namespace ttybridge::telnet
