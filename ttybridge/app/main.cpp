// ttybridge: a module's serial port (work mode TCP Server) as a local serial device.
#include "Bridge.h"
#include "DeviceLink.h"
#include "Options.h"
#include "StatusLog.h"

#include <PseudoTerminal.h>

#include <QFile>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Bridge::run polls the read end, stopPipe[0]; the signal handler writes to stopPipe[1]. It is
// global because a signal handler is given no context of its own.
int stopPipe[2] = {-1, -1};

// Turns a signal into a readable descriptor, so the poll loop ends at a known point. write is one
// of the few calls allowed in a handler. Its result does not matter: if the pipe is full, a byte
// is already waiting, and one is enough.
void stopOnSignal(int /*signal*/) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
}

bool catchStopSignals() {
    // The pipe must exist before the handlers that write to it are installed. Non-blocking mode
    // keeps a handler from hanging on a full pipe.
    if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = stopOnSignal;
    sigemptyset(&action.sa_mask);
    // These three end the loop in order. SIGPIPE is ignored instead, so a closed status output
    // does not kill the process and leave the link behind.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    return true;
}

void writeLine(std::FILE* stream, const QByteArray& line) {
    std::fwrite(line.constData(), 1, size_t(line.size()), stream);
    std::fflush(stream);
}

int fail(const QString& message) {
    writeLine(stderr, "ttybridge: " + message.toLocal8Bit() + '\n');
    return 1;
}

// A path given by the user wins over the default; main treats an empty result as an error.
QString linkPathFor(const ttybridge::Options& options) {
    if (!options.linkPath.isEmpty())
        return options.linkPath;
    return ttybridge::defaultLinkPath(QFile::decodeName(qgetenv("XDG_RUNTIME_DIR")), options.host,
                                      options.port);
}

} // namespace

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const ttybridge::ParsedCommandLine parsed = ttybridge::parseCommandLine(arguments);
    switch (parsed.outcome) {
    case ttybridge::ParsedCommandLine::Outcome::Help:
        writeLine(stdout, ttybridge::usageText().toLocal8Bit());
        return 0;
    case ttybridge::ParsedCommandLine::Outcome::Version:
        writeLine(stdout, "ttybridge " TTYBRIDGE_VERSION "\n");
        return 0;
    case ttybridge::ParsedCommandLine::Outcome::UsageError:
        writeLine(stderr, "ttybridge: " + parsed.message.toLocal8Bit() +
                              "\nTry 'ttybridge --help' for more information.\n");
        return 2;
    case ttybridge::ParsedCommandLine::Outcome::Run:
        break;
    }
    const ttybridge::Options& options = parsed.options;
    const QString linkPath = linkPathFor(options);
    if (linkPath.isEmpty())
        return fail(QStringLiteral("XDG_RUNTIME_DIR is not set, so there is no default place for "
                                   "the device's link: give one with --link PATH"));
    if (!catchStopSignals())
        return fail(QStringLiteral("cannot set up the stop signals"));

    QString error;
    const auto device = platform::PseudoTerminal::open(&error);
    if (!device)
        return fail(error + QStringLiteral("; are pseudo-terminals (/dev/ptmx) available here?"));
    if (!ttybridge::placeLink(linkPath, device->devicePath(), options.linkPath.isEmpty(), &error))
        return fail(error);

    // The brackets keep an IPv6 host apart from the port: ::1 with port 23 gives [::1]:23.
    const QString name = (options.host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]:%2")
                                                                  : QStringLiteral("%1:%2"))
                             .arg(options.host)
                             .arg(options.port);
    ttybridge::StatusLog log(
        name, options.jsonStatus, [](const QByteArray& line) { writeLine(stdout, line); },
        [](const QByteArray& line) { writeLine(stderr, line); });
    log.started(device->devicePath(), linkPath, options.rfc2217);
    {
        // The block destroys the bridge, which closes the socket, before the link is removed and
        // the last status line reports both. The bridge keeps references to the device and the
        // log, so both must outlive it.
        ttybridge::Bridge bridge(
            {options.host, options.port, options.rfc2217, options.baud, options.frame}, *device,
            log);
        bridge.run(stopPipe[0]);
    }
    ttybridge::removeLink(linkPath, device->devicePath());
    log.stopped(QStringLiteral("asked to stop; link removed, connection closed"));
    return 0;
}
