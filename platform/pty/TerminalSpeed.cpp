/*
 * Reads and sets a terminal's bit rate as a plain number through the termios2 ioctls; setting
 * starts from the current settings so that the rest of them are carried over.
 */
#include "TerminalSpeed.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>

// sys/ioctl.h would bring the C library's termios types back in.
extern "C" int ioctl(int fd, unsigned long request, ...) noexcept;

namespace platform {

std::uint32_t terminalSpeed(int fd) {
    termios2 settings{};
    if (ioctl(fd, TCGETS2, &settings) != 0)
        return 0;
    return settings.c_ospeed;
}

bool setTerminalSpeed(int fd, std::uint32_t baud) {
    termios2 settings{};
    if (ioctl(fd, TCGETS2, &settings) != 0)
        return false;
    settings.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    // BOTHER in both speed fields makes the kernel take the rates from c_ospeed and c_ispeed, so
    // 250000 needs no code of its own.
    settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    settings.c_ospeed = baud;
    settings.c_ispeed = baud;
    return ioctl(fd, TCSETS2, &settings) == 0;
}

} // namespace platform
