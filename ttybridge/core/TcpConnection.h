// The TCP side of a bridge: a non-blocking connection attempt and the causes of failure in
// words that point at the remedy.
#pragma once

#include <QString>

namespace ttybridge {

struct ConnectAttempt {
    int descriptor = -1; // -1: failed at once, cause says why
    bool connected = false;
    QString cause;
};

// Starts connecting to host (a name or an address) and port without blocking on the
// connection itself.
ConnectAttempt startConnecting(const QString& host, quint16 port);
// After the descriptor became writable: empty when connected, else the cause.
QString connectResult(int descriptor, quint16 port);
// Small writes go out at once; a module that vanishes is noticed within about a minute.
void tuneConnection(int descriptor);
// An error number in words, with what to check.
QString connectionCause(int code, quint16 port);

} // namespace ttybridge
