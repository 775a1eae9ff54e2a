#include "RelayLoad.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t SmallMessage = 32;
constexpr auto IoTimeout = std::chrono::seconds(20);

// Order-sensitive running checksum over 64-bit words in four interleaved lanes, cheap
// enough that the receivers never slow the relay down.
class Checksum {
public:
    void add(const unsigned char* data, size_t size) {
        if (m_pendingSize > 0) {
            const size_t take = std::min(sizeof m_pending - m_pendingSize, size);
            std::memcpy(m_pending + m_pendingSize, data, take);
            m_pendingSize += take;
            data += take;
            size -= take;
            if (m_pendingSize < sizeof m_pending)
                return;
            mix(load(m_pending));
            m_pendingSize = 0;
        }
        for (; size >= 8; data += 8, size -= 8)
            mix(load(data));
        std::memcpy(m_pending, data, size);
        m_pendingSize = size;
    }
    bool operator==(const Checksum& other) const {
        return m_lanes == other.m_lanes && m_words == other.m_words &&
               m_pendingSize == other.m_pendingSize &&
               std::memcmp(m_pending, other.m_pending, m_pendingSize) == 0;
    }

private:
    static uint64_t load(const unsigned char* bytes) {
        uint64_t word;
        std::memcpy(&word, bytes, sizeof word);
        return word;
    }
    void mix(uint64_t word) {
        uint64_t& lane = m_lanes[m_words++ & 3];
        lane = (lane ^ word) * 0x9e3779b97f4a7c15ull;
    }

    std::array<uint64_t, 4> m_lanes{1, 2, 3, 4};
    uint64_t m_words = 0;
    unsigned char m_pending[8] = {};
    size_t m_pendingSize = 0;
};

class Connection {
public:
    explicit Connection(uint16_t port) : m_fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int on = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot connect to the relay");
    }
    ~Connection() { ::close(m_fd); }
    // Wakes and fails whoever waits on this connection.
    void shutdown() { ::shutdown(m_fd, SHUT_RDWR); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void sendAll(const unsigned char* data, size_t size) {
        while (size > 0) {
            waitFor(POLLOUT);
            const ssize_t sent = ::send(m_fd, data, size, MSG_NOSIGNAL);
            if (sent <= 0)
                throw std::runtime_error("the relay closed a connection while sending");
            data += sent;
            size -= static_cast<size_t>(sent);
        }
    }
    // Some bytes, at most size.
    size_t receiveSome(unsigned char* data, size_t size) {
        waitFor(POLLIN);
        const ssize_t received = ::recv(m_fd, data, size, 0);
        if (received <= 0)
            throw std::runtime_error("the relay closed a connection while receiving");
        return static_cast<size_t>(received);
    }
    void receiveExactly(unsigned char* data, size_t size) {
        while (size > 0) {
            const size_t got = receiveSome(data, size);
            data += got;
            size -= got;
        }
    }

private:
    void waitFor(short events) {
        pollfd entry{m_fd, events, 0};
        const int ms = static_cast<int>(std::chrono::milliseconds(IoTimeout).count());
        if (::poll(&entry, 1, ms) <= 0)
            throw std::runtime_error("no progress through the relay for 20 s");
    }
    int m_fd;
};

// Deterministic xorshift bytes, the same on every run. The state must start non-zero, since zero
// would stay zero.
std::vector<unsigned char> pattern(size_t size) {
    std::vector<unsigned char> bytes(size);
    uint64_t state = 0x9e3779b97f4a7c15ull;
    for (auto& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        byte = static_cast<unsigned char>(state);
    }
    return bytes;
}

// Receivers other than the first drain the round-trip phase (ping and echo of each trip),
// then checksum the stream.
struct Receiver {
    std::unique_ptr<Connection> connection;
    std::atomic<uint64_t> streamed{0};
    uint64_t received = 0; // of the stream, before any failure
    Checksum checksum;
    std::string failure;
};

// Discards exactly this many bytes. Each request is capped at what is left, so a read cannot
// swallow the start of the next phase.
void drain(Connection& connection, uint64_t bytes, std::vector<unsigned char>& buffer) {
    while (bytes > 0)
        bytes -= connection.receiveSome(buffer.data(), std::min<uint64_t>(bytes, buffer.size()));
}

void receive(Receiver& receiver, bool echoes, const RelayLoadOptions& options) {
    std::vector<unsigned char> buffer(1 << 20);
    try {
        Connection& connection = *receiver.connection;
        drain(connection, SmallMessage, buffer); // the hello
        for (int trip = 0; trip < options.roundTrips; ++trip) {
            if (echoes) {
                connection.receiveExactly(buffer.data(), SmallMessage);
                connection.sendAll(buffer.data(), SmallMessage);
            } else {
                drain(connection, 2 * SmallMessage, buffer);
            }
        }
        while (receiver.streamed < options.bytesToSend) {
            const size_t want =
                std::min<uint64_t>(buffer.size(), options.bytesToSend - receiver.streamed);
            const size_t got = connection.receiveSome(buffer.data(), want);
            receiver.checksum.add(buffer.data(), got);
            receiver.received += got;
            receiver.streamed += got;
            receiver.streamed.notify_one();
        }
    } catch (const std::exception& error) {
        receiver.failure = error.what();
        receiver.streamed = options.bytesToSend; // lets the sender finish
        receiver.streamed.notify_one();
    }
}

// Sleeps (without spinning, which would take a core from the relay) until every receiver
// is less than the window behind what was sent.
void waitForSlowest(std::vector<Receiver>& receivers, uint64_t sent, uint64_t window) {
    if (window == 0)
        return;
    for (auto& receiver : receivers) {
        for (uint64_t seen = receiver.streamed; seen < sent && sent - seen >= window;
             seen = receiver.streamed)
            receiver.streamed.wait(seen);
    }
}

// Needs at least one value; for an even count it takes the upper middle, such as index 500 of
// 1000.
double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

} // namespace

RelayFigures runRelayLoad(const RelayLoadOptions& options) {
    RelayFigures figures;
    std::vector<Receiver> receivers(options.receivers);
    std::vector<std::thread> threads;
    try {
        Connection sender(options.port);
        for (auto& receiver : receivers)
            receiver.connection = std::make_unique<Connection>(options.port);
        // The relay takes connections on its own time; give it a moment before the hello.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (size_t i = 0; i < receivers.size(); ++i)
            threads.emplace_back(receive, std::ref(receivers[i]), i == 0, std::cref(options));

        std::array<unsigned char, SmallMessage> message{};
        sender.sendAll(message.data(), message.size());
        std::vector<double> trips;
        for (int trip = 0; trip < options.roundTrips; ++trip) {
            const auto start = Clock::now();
            sender.sendAll(message.data(), message.size());
            sender.receiveExactly(message.data(), message.size());
            trips.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        figures.medianRoundTripMicroseconds = median(trips);

        const std::vector<unsigned char> block = pattern(256 << 10);
        Checksum sent;
        const auto start = Clock::now();
        for (uint64_t offset = 0; offset < options.bytesToSend;) {
            waitForSlowest(receivers, offset, options.window);
            const size_t size = std::min<uint64_t>(block.size(), options.bytesToSend - offset);
            sender.sendAll(block.data(), size);
            sent.add(block.data(), size);
            offset += size;
        }
        for (auto& thread : threads)
            thread.join();
        threads.clear();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        figures.senderBytesPerSecond = static_cast<double>(options.bytesToSend) / seconds;
        figures.aggregateBytesPerSecond = figures.senderBytesPerSecond * options.receivers;
        for (auto& receiver : receivers) {
            figures.bytesLost += options.bytesToSend - receiver.received;
            if (!receiver.failure.empty()) {
                figures.failure = receiver.failure;
                ++figures.receiversCutOff;
            } else if (receiver.checksum == sent) {
                ++figures.receiversIntact;
            }
        }
    } catch (const std::exception& error) {
        figures.failure = error.what();
        for (auto& receiver : receivers) {
            if (receiver.connection)
                receiver.connection->shutdown();
        }
    }
    for (auto& thread : threads)
        thread.join();
    return figures;
}

} // namespace bench
