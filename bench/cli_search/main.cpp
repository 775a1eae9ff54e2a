// `devcfg search --json` with 1,000 simulated modules answering, set against a bare receive
// loop (recv() on a plain socket with the same receive buffer, as in bench_search_ingest).
// This program plays the 1,000 modules in the "module" namespace: it starts the receiver
// in the "pc" namespace, waits for its search, sends the replies back to back and times
// from the first reply to the receiver's end (for devcfg: the whole document printed).
// The document must hold 1,000 distinct modules.
//   bench_cli_search --pc-ns NS --broadcast ADDRESS --devcfg PATH [--runs N]
//                                          (in the module namespace; ADDRESS: the PC's subnet)
//   bench_cli_search --bare-receive N --broadcast ADDRESS    (started by the above)
#include "SimulatedModule.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// Sets how many replies are built, what both receivers are told to expect and what the document is
// checked against, so the three stay in step.
constexpr int ModuleCount = 1000;
constexpr quint16 SearchPort = 1901;
// Replies are sent without pacing, so the buffer has to hold whatever the receiver has not read
// yet.
constexpr int ReceiveBufferBytes = 8 * 1024 * 1024;
// Limit for one poll() call; a datagram that is not a search starts the wait afresh.
constexpr int SearchWaitMs = 10000;
constexpr int QuietLimitMs = 3000;
constexpr int MacAt = 9, MacSize = 6;

// Returns a bound descriptor that the caller must close, or -1. Responder and bare receiver can
// both bind SearchPort because each runs in its own network namespace.
int udpSocket(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    // SO_RCVBUFFORCE may exceed the system's rmem_max but needs CAP_NET_ADMIN; the SO_RCVBUF
    // fallback is silently capped at that limit.
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &ReceiveBufferBytes,
                     sizeof ReceiveBufferBytes) != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &ReceiveBufferBytes, sizeof ReceiveBufferBytes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // On Linux a socket bound to one unicast address would not be given the broadcast search.
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        std::perror("bind");
        ::close(fd);
        return -1;
    }
    return fd;
}

// Built once before the runs, so the cost of making replies stays out of the timed span.
QList<QByteArray> makeReplies() {
    QList<QByteArray> replies;
    for (int i = 0; i < ModuleCount; ++i) {
        sim::ModuleSettings module;
        module.address = platform::Ipv4Address(0x0ACB0000u + static_cast<quint32>(i) + 10);
        // The last two bytes carry i: 999 (0x03E7) becomes 03, E7. Both receivers' results are
        // counted by distinct MAC, so a repeated one would look like a lost module.
        module.mac = {0x02, 0x51, 0x56, 0x01, static_cast<quint8>(i >> 8), static_cast<quint8>(i)};
        module.name = QStringLiteral("SIM-%1").arg(i + 1);
        replies.append(sim::SimulatedModule(module).searchReply());
    }
    return replies;
}

// The receiver in the PC namespace: the search, then recv() until every module answered.
int bareReceive(int expected, const QString& broadcast) {
    const int fd = udpSocket(SearchPort);
    if (fd < 0)
        return 1;
    // Applies to each recv(), so it limits the silence between datagrams, not the whole run. The
    // division keeps whole seconds: 3000 ms becomes 3 s.
    const timeval quiet{QuietLimitMs / 1000, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &quiet, sizeof quiet);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(SearchPort);
    // A namespace without a default route refuses the limited broadcast.
    ::inet_pton(AF_INET, qPrintable(broadcast), &to.sin_addr);
    // The array has a fifth byte, the terminating zero, hence the explicit length of 4 when
    // sending.
    const char search[] = "\xFF\x01\x01\x02";
    ::sendto(fd, search, 4, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    // A set, so a module that answers twice does not hide one that is missing.
    QSet<QByteArray> macs;
    char buffer[2048];
    ssize_t size = 0;
    // Ends when enough distinct MACs are in, or when recv() returns -1, as it does after the quiet
    // limit.
    while (macs.size() < expected && (size = ::recv(fd, buffer, sizeof buffer, 0)) >= 0) {
        // The MAC fills bytes 9 to 14 and a datagram needs at least 16 bytes to count, so a 4-byte
        // search heard here is skipped.
        if (size > MacAt + MacSize)
            macs.insert(QByteArray(buffer + MacAt, MacSize));
    }
    ::close(fd);
    std::printf("received %lld\n", static_cast<long long>(macs.size()));
    // timeReceiver() judges the run by this exit code; the printed line is not parsed.
    return macs.size() == expected ? 0 : 1;
}

// Gives the searcher's address and port, which the replies are sent to; empty on a timeout or a
// poll() error.
std::optional<sockaddr_in> waitForSearch(int fd) {
    pollfd watch{fd, POLLIN, 0};
    char buffer[64];
    while (::poll(&watch, 1, SearchWaitMs) == 1) {
        sockaddr_in from{};
        // recvfrom() overwrites the length, so it is set again for each datagram.
        socklen_t length = sizeof from;
        const ssize_t size =
            ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (size == 4 && QByteArray(buffer, 4) == QByteArray("\xFF\x01\x01\x02", 4))
            return from;
    }
    return std::nullopt;
}

// The defaults describe a run in which no search arrived: not ok, zero time, no output.
struct Run {
    qint64 ns = 0;
    QByteArray output;
    bool ok = false;
};

// Starts the receiver, answers its search, and times from the first reply to its end.
Run timeReceiver(int fd, const QList<QByteArray>& replies, const QString& pcNamespace,
                 const QStringList& command) {
    QProcess receiver;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    receiver.setProcessEnvironment(environment);
    receiver.start(QStringLiteral("ip"), QStringList{"netns", "exec", pcNamespace} + command);
    Run run;
    const std::optional<sockaddr_in> from = waitForSearch(fd);
    if (!from) {
        std::fprintf(stderr, "no search arrived from %s\n", qPrintable(command.first()));
        // Ended and reaped here, so its port is free before the next receiver starts.
        receiver.kill();
        receiver.waitForFinished();
        return run;
    }
    // Started after the search is in, which leaves the receiver's process start-up out of the
    // figure.
    QElapsedTimer clock;
    clock.start();
    for (const QByteArray& reply : replies)
        ::sendto(fd, reply.constData(), static_cast<size_t>(reply.size()), 0,
                 reinterpret_cast<const sockaddr*>(&*from), sizeof *from);
    // Waiting for the exit includes printing and teardown; a timeout, like a non-zero exit code,
    // makes the run fail.
    run.ok = receiver.waitForFinished(30000) && receiver.exitCode() == 0;
    run.ns = clock.nsecsElapsed();
    run.output = receiver.readAllStandardOutput();
    if (!run.ok)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(command.first()),
                     receiver.readAllStandardError().constData());
    return run;
}

// Gives -1 when "count" differs from the distinct MACs: 1,000 entries with one MAC repeated give
// 999 against 1,000. Unreadable JSON gives 0, so neither passes as complete.
int distinctModules(const QByteArray& document) {
    const QJsonObject root = QJsonDocument::fromJson(document).object();
    QSet<QString> macs;
    const QJsonArray modules = root.value(QStringLiteral("modules")).toArray();
    for (const auto& module : modules)
        macs.insert(module.toObject().value(QStringLiteral("mac")).toString());
    return root.value(QStringLiteral("count")).toInt() == macs.size() ? int(macs.size()) : -1;
}

int responder(const QString& pcNamespace, const QString& broadcast, const QString& devcfg,
              const QString& self, int runs) {
    // Bound before a receiver starts, so an early search waits in the socket's buffer.
    const int fd = udpSocket(SearchPort);
    if (fd < 0)
        return 1;
    const QList<QByteArray> replies = makeReplies();
    // The bare receiver is this same executable, started in its other role.
    const QStringList bare{self, QStringLiteral("--bare-receive"), QString::number(ModuleCount),
                           QStringLiteral("--broadcast"), broadcast};
    const QStringList search{
        devcfg, "search", "--json", "--expect", QString::number(ModuleCount), "--timeout", "10000"};
    std::printf("devcfg search --json, %d modules answering: first reply to printed document\n",
                ModuleCount);
    bool allComplete = true;
    for (int i = 1; i <= runs; ++i) {
        const Run loop = timeReceiver(fd, replies, pcNamespace, bare);
        const Run cli = timeReceiver(fd, replies, pcNamespace, search);
        const int listed = cli.ok ? distinctModules(cli.output) : 0;
        const bool complete = loop.ok && listed == ModuleCount;
        allComplete = allComplete && complete;
        // Times go from ns to ms: 12,000,000 against 8,000,000 prints 12.000, 8.000 and ratio
        // 1.50. A zero loop time prints ratio 0.
        std::printf("  run %d: devcfg %8.3f ms, bare receive loop %8.3f ms, ratio %.2f; "
                    "document holds %d modules: %s\n",
                    i, cli.ns / 1e6, loop.ns / 1e6,
                    loop.ns ? double(cli.ns) / double(loop.ns) : 0.0, listed,
                    complete ? "none lost" : "MODULES LOST");
    }
    ::close(fd);
    // Completeness alone decides the exit code; the ratio is just reported.
    return allComplete ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption bare(QStringLiteral("bare-receive"), QStringLiteral("receiver"),
                                  QStringLiteral("N"));
    const QCommandLineOption pcNamespace(QStringLiteral("pc-ns"), QStringLiteral("namespace"),
                                         QStringLiteral("NS"));
    const QCommandLineOption devcfg(QStringLiteral("devcfg"), QStringLiteral("program"),
                                    QStringLiteral("PATH"));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("rounds"),
                                  QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption broadcast(QStringLiteral("broadcast"), QStringLiteral("address"),
                                       QStringLiteral("ADDRESS"));
    parser.addOptions({bare, pcNamespace, devcfg, runs, broadcast});
    parser.process(app);
    if (parser.isSet(bare))
        return bareReceive(parser.value(bare).toInt(), parser.value(broadcast));
    // toInt() gives 0 for text that is not a number, which max() raises to one run.
    return responder(parser.value(pcNamespace), parser.value(broadcast), parser.value(devcfg),
                     QCoreApplication::applicationFilePath(),
                     std::max(1, parser.value(runs).toInt()));
}
