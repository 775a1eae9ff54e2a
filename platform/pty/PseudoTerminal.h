// A pseudo-terminal as a local serial device: programs open its device (/dev/pts/N) as they
// would a serial port, and this side reads and writes what they write and read, and sees
// the line settings they set.
#pragma once

#include "LineSettings.h"

#include <QString>

#include <memory>

namespace platform {

class PseudoTerminal {
public:
    // A new pseudo-terminal in raw mode; nothing (and *error set) when the system gives none.
    static std::unique_ptr<PseudoTerminal> open(QString* error);
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Non-blocking; reads what programs write to the device, writes what they read. Never
    // hangs up: this side keeps the device open itself, so programs may close and reopen it.
    int masterDescriptor() const { return m_master; }
    QString devicePath() const { return m_devicePath; }

    // What the device holds now. Linux keeps every pseudo-terminal at 8 data bits without
    // parity whatever a program asks for, so only the bit rate, the stop bits and the flow
    // control tell what a program set.
    LineSettings lineSettings() const;
    // Sets the device as a program would; false with *error set when it refuses.
    bool apply(const LineSettings& settings, QString* error);

private:
    PseudoTerminal(int master, int device, const QString& devicePath);

    int m_master;
    int m_device;
    QString m_devicePath;
};

} // namespace platform
