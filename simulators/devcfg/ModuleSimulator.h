// Simulated serial device servers on a UDP network: ModuleSimulator answers devcfg's
// requests for the modules it holds; DemoLan is a virtual LAN with a PC host and the
// demo modules, used by the widget tests and by `devcfg --demo`.
#pragma once

#include "BootLoaderSimulator.h"
#include "SimulatedModule.h"
#include "UdpSocket.h"
#include "VirtualLan.h"
#include "untPublic.h"

#include <QList>
#include <QObject>

#include <memory>
#include <vector>

namespace sim {

// One socket on the search port of one host, answering for every module it holds
// (usually one; the standalone program puts several behind one address). Each reply
// goes back to the request's sender and port.
class ModuleSimulator : public QObject {
    Q_OBJECT
public:
    ModuleSimulator(platform::UdpNetwork& network, const QList<ModuleSettings>& modules,
                    quint16 searchPort = devcfg::DefaultSearchPort, QObject* parent = nullptr);
    ModuleSimulator(platform::UdpNetwork& network, const ModuleSettings& module,
                    quint16 searchPort = devcfg::DefaultSearchPort, QObject* parent = nullptr);
    ~ModuleSimulator() override;

    // Binds the search port; false with the reason when it is taken.
    bool start(QString* error = nullptr);

    int moduleCount() const { return static_cast<int>(m_modules.size()); }
    SimulatedModule& module(int index = 0) { return m_modules.at(index); }

signals:
    // After each reply is sent (tests use it to see what reached the module).
    void answered(const QByteArray& request, const QByteArray& reply);

private:
    void handle(const platform::Datagram& datagram);

    std::vector<SimulatedModule> m_modules;
    quint16 m_searchPort;
    std::unique_ptr<platform::UdpSocket> m_socket;
};

// The demo LAN (netmask 255.255.255.0):
//   192.168.0.100  the PC (pcNetwork(), for the program under test or demo)
//   192.168.0.7    "QRV-NETSER-K3X", three ports, firmware 2002
//   192.168.0.8    "QRV-NETSER-K2X", two ports, firmware 2002
//   192.168.0.9    "QRV-OLD-2001", three ports, firmware 2001 (refused on selection)
//   192.168.0.10   "QRV-OWN-LOGIN", three ports, login tech / 54321
// Each module's host also runs its boot loader (same MAC), which a firmware upgrade
// wakes; it deciphers the image unless the module's search reply says the cipher is off.
class DemoLan {
public:
    static const platform::Ipv4Address PcAddress;
    static QList<ModuleSettings> demoModules();

    // Every demo module and boot loader bound on its host and answering. Throws
    // std::runtime_error if one cannot bind, which cannot happen on a fresh LAN.
    explicit DemoLan(quint16 searchPort = devcfg::DefaultSearchPort);
    ~DemoLan();

    platform::VirtualLan& lan() { return m_virtualLan; }
    platform::UdpNetwork& pcNetwork() { return *m_pc; }
    int moduleCount() const { return static_cast<int>(m_simulators.size()); }
    ModuleSimulator& module(int index) { return *m_simulators.at(index); }
    BootLoaderSimulator& bootLoader(int index) { return *m_bootLoaders.at(index); }

    // A further host, e.g. a second PC or a stray sender in a test.
    platform::UdpNetwork& addHost(const platform::Ipv4Address& address);

private:
    platform::VirtualLan m_virtualLan;
    platform::UdpNetwork* m_pc;
    std::vector<std::unique_ptr<ModuleSimulator>> m_simulators;
    std::vector<std::unique_ptr<BootLoaderSimulator>> m_bootLoaders;
};

} // namespace sim
