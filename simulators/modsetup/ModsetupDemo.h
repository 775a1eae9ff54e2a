// The demonstration set-up that `modsetup --demo` runs: a virtual LAN with the PC and three
// modules (one in another subnet), and a serial module behind a pseudo-terminal reached as
// COM1 through the comdevice pattern.
#pragma once

#include "SerialModule.h"
#include "SingleModule.h"
#include "VirtualLan.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace sim {

class ModsetupDemo {
public:
    ModsetupDemo();
    ~ModsetupDemo();

    // Starts the modules; false, with the reason, when one cannot start. The LAN modules
    // work even when the serial module cannot (no pseudo-terminals).
    bool start(QString* error = nullptr);

    // The PC's view of the virtual LAN (the PC is 192.168.0.100).
    platform::UdpNetwork& pcNetwork() { return m_pc; }
    // The comdevice setting under which COM1 is the serial module; empty before start or
    // when it could not start.
    QString comDevicePattern() const { return m_comDevicePattern; }

    const std::vector<std::unique_ptr<SingleModule>>& lanModules() const { return m_modules; }
    SerialModule& serialModule() { return m_serial; }

private:
    platform::VirtualLan m_lan;
    platform::UdpNetwork& m_pc;
    std::vector<std::unique_ptr<SingleModule>> m_modules;
    SerialModule m_serial;
    QTemporaryDir m_deviceDir;
    QString m_comDevicePattern;
};

} // namespace sim
