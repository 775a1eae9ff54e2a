// Relay benchmark: the tcptool window (in this process, on its own thread's event loop)
// against `ncat --broker`, both driven by the same client program: one sender and 15
// receivers on loopback. Prints bytes per second, the ratio, the median round trip of a
// small message and the longest pause of the window's event loop under load.
#include "Form1.h"
#include "RelayLoad.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

extern char** environ;

namespace {

uint16_t unusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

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
        if (posix_spawnp(&pid_, "ncat", &files, nullptr, const_cast<char**>(arguments), environ) !=
            0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&files);
        for (int attempt = 0; pid_ > 0 && attempt < 100 && !ready_; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ready_ = accepts(port);
        }
    }
    ~Broker() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    bool ready() const { return ready_; }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

void print(const char* name, const bench::RelayFigures& figures, int receivers) {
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

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::RelayLoadOptions options;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--mib") == 0)
            options.bytesToSend = std::stoull(argv[i + 1]) << 20;
        else if (std::strcmp(argv[i], "--trips") == 0)
            options.roundTrips = std::stoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--window-kib") == 0)
            options.window = std::stoull(argv[i + 1]) << 10;
    }

    tcptool::ServerOptions serverOptions;
    if (const char* batch = std::getenv("TCPRELAY_BATCH_MS"))
        serverOptions.displayBatchMs = std::atoi(batch);
    tcptool::Form1 form(serverOptions);
    form.show();
    const uint16_t toolPort = unusedPort();
    form.findChild<QLineEdit*>(QStringLiteral("TextPort"))->setText(QString::number(toolPort));
    form.findChild<QPushButton*>(QStringLiteral("Command1"))->click();

    // The window's event loop should keep ticking while it relays.
    std::atomic<bool> measuringPauses{true};
    qint64 longestPauseMs = 0;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (measuringPauses)
            longestPauseMs = std::max(longestPauseMs, sinceTick.restart());
    });
    ticker.start(10);

    bench::RelayFigures tool, broker;
    bool brokerRan = false;
    std::thread load([&] {
        options.port = toolPort;
        tool = bench::runRelayLoad(options);
        measuringPauses = false;
        const uint16_t brokerPort = unusedPort();
        Broker ncat(brokerPort);
        brokerRan = ncat.ready();
        if (brokerRan) {
            options.port = brokerPort;
            broker = bench::runRelayLoad(options);
        }
        QMetaObject::invokeMethod(&app, &QApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    load.join();

    std::printf("tcprelay: 1 sender, %d receivers on loopback, %llu MiB streamed, %d round trips\n",
                options.receivers, static_cast<unsigned long long>(options.bytesToSend >> 20),
                options.roundTrips);
    print("tcptool", tool, options.receivers);
    std::printf("%-14s longest pause of the window's event loop under load: %lld ms\n", "",
                static_cast<long long>(longestPauseMs));
    if (!brokerRan) {
        std::printf("ncat --broker  not run: ncat is missing or did not listen\n");
        return intact(tool, options.receivers) ? 0 : 1;
    }
    print("ncat --broker", broker, options.receivers);
    if (intact(tool, options.receivers) && intact(broker, options.receivers))
        std::printf("ratio tcptool / ncat: %.2f x bytes per second, %.2f x round trip\n",
                    tool.aggregateBytesPerSecond / broker.aggregateBytesPerSecond,
                    tool.medianRoundTripMicroseconds / broker.medianRoundTripMicroseconds);
    return intact(tool, options.receivers) && intact(broker, options.receivers) ? 0 : 1;
}
