// Any bit rate on a terminal, not only the fixed table of termios speed codes. Kept in a
// unit of its own: the kernel's termios2 header and the C library's termios.h clash.
#pragma once

#include <cstdint>

namespace platform {

// The output speed of the terminal open on fd in bits per second; 0 when it cannot be read.
std::uint32_t terminalSpeed(int fd);
// Sets the input and output speed; false (errno set) when the driver refuses it.
bool setTerminalSpeed(int fd, std::uint32_t baud);

} // namespace platform
