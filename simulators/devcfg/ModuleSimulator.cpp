#include "ModuleSimulator.h"

#include <stdexcept>

namespace sim {

ModuleSimulator::ModuleSimulator(platform::UdpNetwork& network,
                                 const QList<ModuleSettings>& settings, quint16 searchPort,
                                 QObject* parent)
    : QObject(parent), m_searchPort(searchPort), m_socket(network.createSocket()) {
    m_modules.reserve(settings.size());
    for (const ModuleSettings& module : settings)
        m_modules.emplace_back(module);
    connect(m_socket.get(), &platform::UdpSocket::received, this, &ModuleSimulator::handle);
}

ModuleSimulator::ModuleSimulator(platform::UdpNetwork& network, const ModuleSettings& module,
                                 quint16 searchPort, QObject* parent)
    : ModuleSimulator(network, QList<ModuleSettings>{module}, searchPort, parent) {}

ModuleSimulator::~ModuleSimulator() = default;

bool ModuleSimulator::start(QString* error) {
    return m_socket->bind(m_searchPort, error);
}

void ModuleSimulator::handle(const platform::Datagram& datagram) {
    for (SimulatedModule& module : m_modules) {
        const std::optional<QByteArray> reply = module.answer(datagram.data);
        if (!reply)
            continue;
        m_socket->send(*reply, datagram.sender, datagram.senderPort);
        emit answered(datagram.data, *reply);
    }
}

const platform::Ipv4Address DemoLan::PcAddress(QStringLiteral("192.168.0.100"));

QList<ModuleSettings> DemoLan::demoModules() {
    ModuleSettings threePort;
    threePort.address = platform::Ipv4Address(QStringLiteral("192.168.0.7"));
    threePort.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x00, 0x07};
    threePort.name = QStringLiteral("QRV-NETSER-K3X");

    // Copied from the first module, so only the differences are listed. The last byte of each MAC
    // repeats the last part of the address, as 0x0A does for 192.168.0.10.
    ModuleSettings twoPort = threePort;
    twoPort.address = platform::Ipv4Address(QStringLiteral("192.168.0.8"));
    twoPort.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x00, 0x08};
    twoPort.name = QStringLiteral("QRV-NETSER-K2X");
    twoPort.portCount = 2;

    ModuleSettings oldFirmware = threePort;
    oldFirmware.address = platform::Ipv4Address(QStringLiteral("192.168.0.9"));
    oldFirmware.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x00, 0x09};
    oldFirmware.name = QStringLiteral("QRV-OLD-2001");
    oldFirmware.firmwareVersion = 2001;
    oldFirmware.upgradeBytes = {0x01, 0x00}; // its boot loader takes the image unenciphered

    ModuleSettings ownLogin = threePort;
    ownLogin.address = platform::Ipv4Address(QStringLiteral("192.168.0.10"));
    ownLogin.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x00, 0x0A};
    ownLogin.name = QStringLiteral("QRV-OWN-LOGIN");
    ownLogin.userName = QStringLiteral("tech");
    ownLogin.password = QStringLiteral("54321");

    return {threePort, twoPort, oldFirmware, ownLogin};
}

namespace {

// Turns a false result with its reason into an exception, since the constructor that uses it has
// no return value to report a failed bind.
template <typename Starter> void startOrThrow(Starter start) {
    QString error;
    if (!start(&error))
        throw std::runtime_error(error.toStdString());
}

} // namespace

DemoLan::DemoLan(quint16 searchPort) : m_pc(&m_virtualLan.addHost(PcAddress)) {
    for (const ModuleSettings& settings : demoModules()) {
        platform::UdpNetwork& host = addHost(settings.address);
        auto& simulator = m_simulators.emplace_back(
            std::make_unique<ModuleSimulator>(host, settings, searchPort));
        startOrThrow([&](QString* error) { return simulator->start(error); });
        auto& bootLoader =
            m_bootLoaders.emplace_back(std::make_unique<BootLoaderSimulator>(host, settings.mac));
        bootLoader->setDeciphers(settings.upgradeBytes == std::array<quint8, 2>{});
        startOrThrow([&](QString* error) { return bootLoader->listen(error); });
    }
}

DemoLan::~DemoLan() = default;

platform::UdpNetwork& DemoLan::addHost(const platform::Ipv4Address& address) {
    return m_virtualLan.addHost(address);
}

} // namespace sim
