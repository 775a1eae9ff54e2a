// What an RFC 2217 server sends ttybridge: Telnet data, negotiation and COM-PORT
// subnegotiations, arriving in pieces of any size. Every answer the client gives must be
// whole Telnet commands, and data the client sends must read back exactly as it was.
#include "FuzzBytes.h"

#include <ComPortSession.h>
#include <Telnet.h>

#include <cstdlib>

namespace {

// Reads the client's own output back; anything but whole commands is a fault.
class Checker : public ttybridge::telnet::Reader::Sink {
public:
    void data(const char* bytes, qsizetype size) override { received.append(bytes, size); }
    void negotiation(quint8, quint8) override {}
    void subnegotiation(quint8, const QByteArray&) override {}
    QByteArray received;
};

void checkRoundTrip(const QByteArray& bytes, bool crNul) {
    QByteArray wire;
    ttybridge::telnet::appendData(wire, bytes.constData(), bytes.size(), crNul);
    ttybridge::telnet::Reader reader;
    reader.setDropNulAfterCr(crNul);
    Checker checker;
    reader.feed(wire.constData(), wire.size(), checker);
    if (checker.received != bytes)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzBytes input(data, size);
    ttybridge::ComPortSession session(QStringLiteral("ttybridge"));
    QByteArray toServer = session.greeting();
    if (input.byte() & 1)
        toServer += session.requestCommands();
    QByteArray toDevice;
    while (!input.empty()) {
        const QByteArray piece = input.chunk();
        session.receive(piece.constData(), piece.size(), toDevice, toServer);
        session.takeEvents();
        checkRoundTrip(piece, session.sendsCrNul());
    }
    // The client's answers end on a command boundary: a fresh reader sees no data in them.
    ttybridge::telnet::Reader reader;
    Checker checker;
    reader.feed(toServer.constData(), toServer.size(), checker);
    if (!checker.received.isEmpty())
        std::abort();
    return 0;
}
