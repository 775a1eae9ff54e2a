// Relay benchmark: the tcptool window (in this process, on its own thread's event loop)
// against `ncat --broker`, both driven by the same client program: one sender and 15
// receivers on loopback. Prints bytes per second, the ratio, the median round trip of a
// small message and the longest pause of the window's event loop under load.
#include "ControlNames.h"
#include "Form1.h"
#include "RelayLoad.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <fcntl.h>
#include <netinet/in.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// Binding to port 0 lets the kernel choose, and getsockname() tells which port it chose. The
// socket is closed again so that the relay can bind the port; nothing reserves it meanwhile, so
// use it promptly.
uint16_t unusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::fprintf(stderr, "no free loopback port: %s\n", std::strerror(errno));
        std::exit(1);
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

// Probes by really connecting, so a listening relay sees one client that leaves at once.
bool accepts(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// Processor time (user and system) of the process or thread whose stat file this is.
double statCpuSeconds(const std::string& statPath) {
    std::ifstream stat(statPath);
    const std::string line((std::istreambuf_iterator<char>(stat)),
                           std::istreambuf_iterator<char>());
    // The command name stands in parentheses and may itself contain spaces or parentheses, so
    // parsing starts after the last one, at the state field.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    // State is field 3 and cmajflt field 13, so 11 are skipped to reach user time (14) and system
    // time (15).
    for (int skipped = 0; skipped < 11; ++skipped) // state ... cmajflt
        fields >> field;
    double userTicks = 0, systemTicks = 0;
    fields >> userTicks >> systemTicks;
    // The kernel counts in clock ticks: at 100 per second, 250 ticks are 2.5 s.
    return (userTicks + systemTicks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The threads the TCP layer sends on, besides the window's own.
double sendWorkersCpuSeconds() {
    // Sums the threads alive at this moment, each since its own start, so callers take the
    // difference of two calls.
    double seconds = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name == "tcp-send")
            seconds += statCpuSeconds(task.path() / "stat");
    }
    return seconds;
}

// ncat --broker on a loopback port; stopped when this goes out of scope.
class Broker {
public:
    explicit Broker(uint16_t port) {
        const std::string portText = std::to_string(port);
        const char* arguments[] = {"ncat",      "--broker",       "-l",
                                   "127.0.0.1", portText.c_str(), nullptr};
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&m_pid, "ncat", &files, nullptr, const_cast<char**>(arguments), environ) !=
            0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&files);
        for (int attempt = 0; m_pid > 0 && attempt < 100 && !m_ready; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            m_ready = accepts(port);
        }
    }
    ~Broker() {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    bool ready() const { return m_ready; }
    double cpuSeconds() const { return statCpuSeconds("/proc/" + std::to_string(m_pid) + "/stat"); }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};

// The machine's load over the last minute: pauses grow when other work takes the cores.
std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string oneMinute;
    file >> oneMinute;
    return oneMinute;
}

void print(const char* name, const bench::RelayFigures& figures, int receivers) {
    std::printf("%-14s bytes lost %llu, receivers cut off %d\n", name,
                static_cast<unsigned long long>(figures.bytesLost), figures.receiversCutOff);
    if (!figures.failure.empty()) {
        std::printf("%-14s failed: %s\n", name, figures.failure.c_str());
        return;
    }
    std::printf("%-14s %6.3f GB/s aggregate (%7.1f MB/s from the sender), round trip median "
                "%6.1f us, receivers intact %d/%d\n",
                name, figures.aggregateBytesPerSecond / 1e9, figures.senderBytesPerSecond / 1e6,
                figures.medianRoundTripMicroseconds, figures.receiversIntact, receivers);
}

bool intact(const bench::RelayFigures& figures, int receivers) {
    return figures.failure.empty() && figures.receiversIntact == receivers;
}

double cpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Needs at least one value; the default three rounds give index 1, the middle one.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median of each figure over the rounds; any failure or damaged receiver shows.
bench::RelayFigures medianOf(const std::vector<bench::RelayFigures>& rounds) {
    bench::RelayFigures result;
    std::vector<double> aggregate, sender, roundTrip;
    result.receiversIntact = rounds.front().receiversIntact;
    for (const auto& round : rounds) {
        aggregate.push_back(round.aggregateBytesPerSecond);
        sender.push_back(round.senderBytesPerSecond);
        roundTrip.push_back(round.medianRoundTripMicroseconds);
        result.receiversIntact = std::min(result.receiversIntact, round.receiversIntact);
        result.receiversCutOff = std::max(result.receiversCutOff, round.receiversCutOff);
        result.bytesLost = std::max(result.bytesLost, round.bytesLost);
        if (result.failure.empty())
            result.failure = round.failure;
    }
    result.aggregateBytesPerSecond = median(aggregate);
    result.senderBytesPerSecond = median(sender);
    result.medianRoundTripMicroseconds = median(roundTrip);
    return result;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    tcptool::preferPlainEventDispatcher(); // as tcptool itself starts
    QApplication app(argc, argv);
    bench::RelayLoadOptions options;
    int rounds = 3;
    bool unpaced = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--unpaced") == 0) {
            unpaced = true;
            options.window = 0;
            continue;
        }
        if (i + 1 == argc)
            break;
        if (std::strcmp(argv[i], "--mib") == 0)
            options.bytesToSend = std::stoull(argv[i + 1]) << 20;
        else if (std::strcmp(argv[i], "--trips") == 0)
            options.roundTrips = std::stoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--window-mib") == 0)
            options.window = std::stoull(argv[i + 1]) << 20;
        else if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::stoi(argv[i + 1]));
        ++i;
    }

    tcptool::Form1 form;
    form.show();
    const uint16_t toolPort = unusedPort();
    form.findChild<QLineEdit*>(tcptool::control::TextPort)->setText(QString::number(toolPort));
    form.findChild<QPushButton*>(tcptool::control::Command1)->click();

    // The window's event loop should keep ticking while it relays.
    // Per round: the first includes the first showing of received text (the fallback
    // fonts for its scripts are loaded already, when listening started).
    // Besides the pause itself, the part of it the window's thread spent working (the
    // smaller of the pause and the thread's processor time in it): what is left when other
    // programs took the processor meanwhile.
    std::vector<qint64> longestPauseMs(rounds, 0);
    std::vector<double> longestWorkMs(rounds, 0);
    std::atomic<int> measuredRound{-1};
    clockid_t windowThreadClock;
    pthread_getcpuclockid(pthread_self(), &windowThreadClock);
    QElapsedTimer sinceTick;
    sinceTick.start();
    double cpuAtTick = cpuSeconds(windowThreadClock);
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 pause = sinceTick.restart();
        const double cpu = cpuSeconds(windowThreadClock);
        const double workMs = std::min(static_cast<double>(pause), 1000 * (cpu - cpuAtTick));
        cpuAtTick = cpu;
        if (const int round = measuredRound; round >= 0) {
            longestPauseMs[round] = std::max(longestPauseMs[round], pause);
            longestWorkMs[round] = std::max(longestWorkMs[round], workMs);
        }
    });
    ticker.start(10);

    // The two relays take turns so that a busy moment of the machine hits both alike.
    std::vector<bench::RelayFigures> tool, broker;
    bool brokerRan = true;
    double toolCpuSeconds = 0, brokerCpuSeconds = 0;
    std::thread load([&] {
        for (int round = 0; round < rounds; ++round) {
            options.port = toolPort;
            measuredRound = round;
            const double cpuBefore = cpuSeconds(windowThreadClock) + sendWorkersCpuSeconds();
            tool.push_back(bench::runRelayLoad(options));
            toolCpuSeconds += cpuSeconds(windowThreadClock) + sendWorkersCpuSeconds() - cpuBefore;
            measuredRound = -1;
            print("tcptool", tool.back(), options.receivers);
            const uint16_t brokerPort = unusedPort();
            Broker ncat(brokerPort);
            brokerRan = brokerRan && ncat.ready();
            if (!brokerRan)
                continue;
            options.port = brokerPort;
            broker.push_back(bench::runRelayLoad(options));
            brokerCpuSeconds += ncat.cpuSeconds();
            print("ncat --broker", broker.back(), options.receivers);
        }
        QMetaObject::invokeMethod(&app, &QApplication::quit, Qt::QueuedConnection);
    });
    std::printf("tcprelay: 1 sender, %d receivers on loopback, %llu MiB streamed %s, %d round "
                "trips, %d rounds\n",
                options.receivers, static_cast<unsigned long long>(options.bytesToSend >> 20),
                unpaced ? "unpaced (the sender never waits)" : "paced", options.roundTrips, rounds);
    app.exec();
    load.join();

    std::printf("median of %d rounds:\n", rounds);
    const bench::RelayFigures toolMedian = medianOf(tool);
    print("tcptool", toolMedian, options.receivers);
    std::printf("%-14s longest pause of the window's event loop under load, per round:", "");
    for (const qint64 pause : longestPauseMs)
        std::printf(" %lld ms", static_cast<long long>(pause));
    std::printf(" (limit 16 ms; the first round includes the first display of the data; "
                "load average %s)\n",
                loadAverage().c_str());
    std::printf("%-14s of which the window's thread was working, per round:", "");
    for (const double work : longestWorkMs)
        std::printf(" %.1f ms", work);
    std::printf("\n");
    const double deliveredGiB =
        static_cast<double>(options.bytesToSend) * options.receivers * rounds / (1ull << 30);
    std::printf("%-14s window and send threads busy %.0f ms per GiB delivered\n", "",
                1000 * toolCpuSeconds / deliveredGiB);
    if (!brokerRan) {
        std::printf("ncat --broker  not run: ncat is missing or did not listen\n");
        return intact(toolMedian, options.receivers) ? 0 : 1;
    }
    const bench::RelayFigures brokerMedian = medianOf(broker);
    print("ncat --broker", brokerMedian, options.receivers);
    std::printf("%-14s ncat busy %.0f ms per GiB delivered\n", "",
                1000 * brokerCpuSeconds / deliveredGiB);
    const bool allIntact =
        intact(toolMedian, options.receivers) && intact(brokerMedian, options.receivers);
    // Processor time per byte does not depend on how busy the machine is; bytes per second do.
    if (allIntact)
        std::printf("ratio tcptool / ncat: %.2f x bytes per second, %.2f x round trip, %.2f x "
                    "less processor time per byte\n",
                    toolMedian.aggregateBytesPerSecond / brokerMedian.aggregateBytesPerSecond,
                    toolMedian.medianRoundTripMicroseconds /
                        brokerMedian.medianRoundTripMicroseconds,
                    brokerCpuSeconds / toolCpuSeconds);
    return allIntact ? 0 : 1;
}
