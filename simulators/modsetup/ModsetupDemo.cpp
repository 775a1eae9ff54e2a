/*
 * Builds a small virtual network with three LAN modules and one serial module, then brings them up
 * in two stages. The constructor only creates the hosts and their records; start() binds the LAN
 * modules first, then opens the pseudo-terminal and gives it a link in a temporary directory. Each
 * module holds a reference into m_lan, so m_lan has to outlive m_modules, which the member order
 * ensures.
 */
#include "ModsetupDemo.h"

#include <QCoreApplication>
#include <QFile>

namespace sim {

namespace {

struct DemoModule {
    const char* address;
    ModuleMac mac;
    quint8 version;
};

const DemoModule DemoModules[] = {
    {"192.168.0.7", {0x00, 0xD0, 0x1A, 0x2B, 0x3C, 0x01}, 0x4D},
    {"192.168.0.8", {0x00, 0xD0, 0x1A, 0x2B, 0x3C, 0x02}, 0x4C},
    {"10.0.0.9", {0x00, 0xD0, 0x1A, 0x2B, 0x3C, 0x03}, 0x41},
};

} // namespace

ModsetupDemo::ModsetupDemo()
    : m_pc(m_lan.addHost(platform::Ipv4Address(QStringLiteral("192.168.0.100")))),
      m_serial(defaultModuleRecord(QStringLiteral("192.168.0.20"))) {
    for (const DemoModule& module : DemoModules) {
        const QString address = QString::fromLatin1(module.address);
        m_modules.push_back(std::make_unique<SingleModule>(
            m_lan.addHost(platform::Ipv4Address(address)), module.mac, defaultModuleRecord(address),
            module.version));
    }
}

ModsetupDemo::~ModsetupDemo() = default;

bool ModsetupDemo::start(QString* error) {
    for (const auto& module : m_modules) {
        if (!module->start(error))
            return false;
    }
    if (!m_deviceDir.isValid() || !m_serial.open(error))
        return false;
    // The device name carries the process id: the serial layer locks ports by name.
    const QString name = QStringLiteral("qrv-demo%1-com").arg(QCoreApplication::applicationPid());
    // The pattern's %1 takes a zero-based number, so COM1 is the link ending in 0.
    if (!QFile::link(m_serial.slaveName(), m_deviceDir.filePath(name + QLatin1Char('0')))) {
        if (error)
            *error = QStringLiteral("cannot link the demo COM port");
        return false;
    }
    // The last %1 is appended after arg() has put in the process id, so it stays in the pattern
    // for the port number.
    m_comDevicePattern = m_deviceDir.filePath(name + QStringLiteral("%1"));
    return true;
}

} // namespace sim
