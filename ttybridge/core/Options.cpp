#include "Options.h"

namespace ttybridge {

namespace {

constexpr quint32 LowestBaud = 50;
constexpr quint32 HighestBaud = 4000000;

ParsedCommandLine usageError(const QString& message) {
    return {ParsedCommandLine::Outcome::UsageError, {}, message};
}

// "host:port" or "[v6 address]:port".
bool parseEndpoint(const QString& text, Options& options) {
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    QString host = text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint port = text.mid(colon + 1).toUInt(&ok);
    if (!ok || port == 0 || port > 65535 || host.isEmpty())
        return false;
    options.host = host;
    options.port = quint16(port);
    return true;
}

bool takesValue(const QString& option) {
    return option == QLatin1String("--link") || option == QLatin1String("--baud") ||
           option == QLatin1String("--frame");
}

std::optional<QString> applyValue(const QString& option, const QString& value, Options& options) {
    if (option == QLatin1String("--link")) {
        options.linkPath = value;
    } else if (option == QLatin1String("--baud")) {
        bool ok = false;
        const uint baud = value.toUInt(&ok);
        if (!ok || baud < LowestBaud || baud > HighestBaud)
            return QStringLiteral(
                       "--baud %1: give a bit rate from %2 to %3, such as 9600 or 115200")
                .arg(value)
                .arg(LowestBaud)
                .arg(HighestBaud);
        options.baud = baud;
    } else {
        options.frame = platform::parseFrame(value);
        if (!options.frame)
            return QStringLiteral("--frame %1: give data bits (5-8), parity (N, O, E, M or S) "
                                  "and stop bits (1, 1.5 or 2), such as 8N1 or 7E1")
                .arg(value);
    }
    return std::nullopt;
}

} // namespace

ParsedCommandLine parseCommandLine(const QStringList& arguments) {
    ParsedCommandLine parsed{ParsedCommandLine::Outcome::Run, {}, {}};
    QStringList positional;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString option = arguments[i];
        QString value;
        const qsizetype equals = option.indexOf(QLatin1Char('='));
        const bool inlineValue = option.startsWith(QLatin1String("--")) && equals > 0;
        if (inlineValue) {
            value = option.mid(equals + 1);
            option = option.left(equals);
        }
        if (option == QLatin1String("--help") || option == QLatin1String("-h"))
            return {ParsedCommandLine::Outcome::Help, {}, {}};
        if (option == QLatin1String("--version"))
            return {ParsedCommandLine::Outcome::Version, {}, {}};
        if (option == QLatin1String("--rfc2217")) {
            parsed.options.rfc2217 = true;
        } else if (option == QLatin1String("--json-status")) {
            parsed.options.jsonStatus = true;
        } else if (takesValue(option)) {
            if (!inlineValue && ++i >= arguments.size())
                return usageError(QStringLiteral("%1 needs a value").arg(option));
            if (const auto error =
                    applyValue(option, inlineValue ? value : arguments[i], parsed.options))
                return usageError(*error);
        } else if (option.startsWith(QLatin1Char('-'))) {
            return usageError(QStringLiteral("unknown option %1").arg(option));
        } else {
            positional << option;
        }
    }
    if (positional.size() != 1)
        return usageError(
            positional.isEmpty()
                ? QStringLiteral("give the module's address and port, such as 192.168.0.7:8899")
                : QStringLiteral("give one HOST:PORT, not %1")
                      .arg(positional.join(QLatin1Char(' '))));
    if (!parseEndpoint(positional[0], parsed.options))
        return usageError(QStringLiteral("%1 is no HOST:PORT: give the module's address and its "
                                         "port's local port (1-65535), such as 192.168.0.7:8899")
                              .arg(positional[0]));
    return parsed;
}

QString usageText() {
    return QStringLiteral(
        "Usage: ttybridge HOST:PORT [--link PATH] [--rfc2217] [--baud N] [--frame 8N1] "
        "[--json-status]\n"
        "\n"
        "Gives the serial port of a module in work mode TCP Server a local serial device:\n"
        "a pseudo-terminal that any program opens like a serial port. Bytes pass both ways\n"
        "unchanged; the connection is made again whenever it drops.\n"
        "\n"
        "  HOST:PORT      the module's address and the port's local port ([::1]:N for IPv6)\n"
        "  --link PATH    keep a symbolic link to the device at PATH (default\n"
        "                 $XDG_RUNTIME_DIR/ttybridge/HOST-PORT)\n"
        "  --rfc2217      speak RFC 2217 (Telnet COM-PORT-OPTION): the line settings the\n"
        "                 program sets on the device go to the server's port\n"
        "  --baud N       the bit rate to start with (sent on each connect with --rfc2217)\n"
        "  --frame DPS    data bits, parity and stop bits to start with, such as 7E1; a\n"
        "                 pseudo-terminal cannot hold data bits or parity, so a program\n"
        "                 cannot change these two through the device\n"
        "  --json-status  one JSON object per line on standard output for each state change\n"
        "  --help         this text;  --version  the version\n"
        "\n"
        "Example: ttybridge 192.168.0.7:8899 --rfc2217 --link ~/ttyMODULE1\n"
        "Exit status: 0 stopped by SIGTERM or SIGINT, 1 could not start, 2 usage error.\n");
}

QString defaultLinkPath(const QString& runtimeFolder, const QString& host, quint16 port) {
    if (runtimeFolder.isEmpty())
        return {};
    // The host is typed by the user: a slash in it must not lead the link out of the folder.
    QString fileHost = host;
    fileHost.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("%1/ttybridge/%2-%3").arg(runtimeFolder, fileHost).arg(port);
}

} // namespace ttybridge
