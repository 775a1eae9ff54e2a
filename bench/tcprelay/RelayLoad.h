// The client side of the relay benchmark: one sender and several receivers on loopback,
// plain blocking sockets with a thread each, so the relay under test is the bottleneck.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct RelayFigures {
    double aggregateBytesPerSecond = 0; // bytes delivered to all receivers together
    double senderBytesPerSecond = 0;
    double medianRoundTripMicroseconds = 0;
    int receiversIntact = 0; // receivers whose checksum and count match the sender's
    int receiversCutOff = 0; // receivers whose connection the relay ended
    uint64_t bytesLost = 0;  // bytes sent that some receiver did not get
    std::string failure;     // empty when the run completed
};

struct RelayLoadOptions {
    uint16_t port = 0;
    int receivers = 15;
    uint64_t bytesToSend = 512ull << 20;
    int roundTrips = 1000;
    // The sender keeps at most this much ahead of the slowest receiver; 0: it never waits.
    uint64_t window = 4u << 20;
};

// Connects, checks that every receiver hears the sender, measures round trips of a small
// message (sender -> first receiver -> sender), then streams the bytes and checksums them.
RelayFigures runRelayLoad(const RelayLoadOptions& options);

} // namespace bench
