/*
 * Opens a Linux pseudo-terminal and translates between the termios flags of its device end and
 * LineSettings. open() prepares both ends and hands two descriptors to the object, which closes
 * them in its destructor: the master carries the bytes, the device is kept for reading and
 * changing settings. lineSettings() and apply() go to the device on each call and cache nothing,
 * so a change made by a program through its own descriptor shows at the next read. Bit rates take
 * a separate path through terminalSpeed() and setTerminalSpeed(), as termios speed codes cover a
 * fixed table.
 */
#include "PseudoTerminal.h"

#include "TerminalSpeed.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

// what, then the system's reason for the error just seen.
QString systemError(const QString& what) {
    // Taken first, as the string work below may change errno.
    const int code = errno;
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code));
}

int dataBitsOf(tcflag_t cflag) {
    switch (cflag & CSIZE) {
    case CS5:
        return 5;
    case CS6:
        return 6;
    case CS7:
        return 7;
    default:
        return 8;
    }
}

tcflag_t sizeFlag(int dataBits) {
    static const tcflag_t Flags[] = {CS5, CS6, CS7, CS8};
    // Out-of-range counts are clamped: 9 becomes 8 and gives Flags[3], CS8; 3 becomes 5 and gives
    // Flags[0], CS5.
    return Flags[qBound(5, dataBits, 8) - 5];
}

Parity parityOf(tcflag_t cflag) {
    if (!(cflag & PARENB))
        return Parity::None;
    // With CMSPAR the parity bit is constant and PARODD picks its value: set means mark, clear
    // means space.
    if (cflag & CMSPAR)
        return (cflag & PARODD) ? Parity::Mark : Parity::Space;
    return (cflag & PARODD) ? Parity::Odd : Parity::Even;
}

tcflag_t parityFlags(Parity parity) {
    switch (parity) {
    case Parity::None:
        return 0;
    case Parity::Odd:
        return PARENB | PARODD;
    case Parity::Even:
        return PARENB;
    case Parity::Mark:
        return PARENB | CMSPAR | PARODD;
    case Parity::Space:
        return PARENB | CMSPAR;
    }
    return 0;
}

FlowControl flowOf(const termios& settings) {
    if (settings.c_cflag & CRTSCTS)
        return FlowControl::Hardware;
    // Either direction alone counts as XON/XOFF; CRTSCTS, tested above, wins when both kinds are
    // set.
    if (settings.c_iflag & (IXON | IXOFF))
        return FlowControl::XonXoff;
    return FlowControl::None;
}

} // namespace

std::unique_ptr<PseudoTerminal> PseudoTerminal::open(QString* error) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) {
        *error = systemError(QStringLiteral("no pseudo-terminal to be had (posix_openpt)"));
        return nullptr;
    }
    char name[128];
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
        ::ptsname_r(master, name, sizeof name) != 0) {
        *error = systemError(QStringLiteral("the new pseudo-terminal cannot be unlocked"));
        ::close(master);
        return nullptr;
    }
    // Holding the device open keeps the master from reporting a hang-up once the last program
    // closes it. O_NOCTTY keeps it from becoming this process's controlling terminal.
    const int device = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    if (device < 0 || ::tcgetattr(device, &settings) != 0) {
        *error = systemError(QStringLiteral("the new pseudo-terminal's device cannot be opened"));
        if (device >= 0)
            ::close(device);
        ::close(master);
        return nullptr;
    }
    ::cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    ::tcsetattr(device, TCSANOW, &settings);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    return std::unique_ptr<PseudoTerminal>(
        new PseudoTerminal(master, device, QFile::decodeName(name)));
}

PseudoTerminal::PseudoTerminal(int master, int device, const QString& devicePath)
    : m_master(master), m_device(device), m_devicePath(devicePath) {}

PseudoTerminal::~PseudoTerminal() {
    ::close(m_device);
    ::close(m_master);
}

LineSettings PseudoTerminal::lineSettings() const {
    termios settings{};
    ::tcgetattr(m_device, &settings);
    LineSettings line;
    line.baud = terminalSpeed(m_device);
    line.dataBits = dataBitsOf(settings.c_cflag);
    line.parity = parityOf(settings.c_cflag);
    line.stopBits = (settings.c_cflag & CSTOPB) ? StopBits::Two : StopBits::One;
    line.flow = flowOf(settings);
    return line;
}

// Reads, changes and writes back the settings, so flags outside LineSettings are carried over. The
// bit rate goes last: settings still holds the old speed, and a later tcsetattr with it would undo
// the new one.
bool PseudoTerminal::apply(const LineSettings& line, QString* error) {
    termios settings{};
    if (::tcgetattr(m_device, &settings) != 0) {
        *error = systemError(QStringLiteral("the device's settings cannot be read"));
        return false;
    }
    // The old fields must go first, because the new ones are merged with OR: CS7 over a remaining
    // CS8 would still read as CS8.
    settings.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    settings.c_cflag |= sizeFlag(line.dataBits) | parityFlags(line.parity);
    // One and a half stop bits has no flag of its own; it is set as CSTOPB and reads back as Two.
    if (line.stopBits != StopBits::One)
        settings.c_cflag |= CSTOPB;
    if (line.flow == FlowControl::Hardware)
        settings.c_cflag |= CRTSCTS;
    settings.c_iflag &= ~(IXON | IXOFF);
    if (line.flow == FlowControl::XonXoff)
        settings.c_iflag |= IXON | IXOFF;
    // The kernel narrows a pseudo-terminal's frame to 8N without an error worth reporting.
    if (::tcsetattr(m_device, TCSANOW, &settings) != 0 || !setTerminalSpeed(m_device, line.baud)) {
        *error = systemError(QStringLiteral("%1 refuses %2").arg(m_devicePath, describe(line)));
        return false;
    }
    return true;
}

} // namespace platform
