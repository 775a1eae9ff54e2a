// modsetup: configures single-port serial-to-Ethernet modules over the LAN (UDP 1500) or a
// COM port. With --demo it runs against simulated modules on a virtual LAN and a
// pseudo-terminal instead of the PC's network and serial ports.
#include "Form1.h"
#include "ModsetupCommands.h"
#include "ModsetupDemo.h"
#include "SearchOnce.h"
#include "SerialPort.h"
#include "StartFiles.h"
#include "UdpSocket.h"
#include "WindowProgram.h"

#include <cstdio>
#include <memory>

namespace {

int runCommandLine(const QStringList& arguments, const platform::ProgramFolders& folders) {
    const std::unique_ptr<platform::UdpNetwork> network = platform::createRealUdpNetwork();
    const std::unique_ptr<platform::SerialPort> port = platform::createSerialPort();
    return modsetup::runCommandLine(arguments, *network, *port, platform::programFilesDir(folders));
}

platform::WindowProgram modsetupProgram() {
    return {
        .name = QStringLiteral("modsetup"),
        .version = QString::fromLatin1(modsetup::ProgramVersion),
        .description = QStringLiteral("Configures single-port modules over the LAN or a COM "
                                      "port.\n`modsetup help` lists the command words that "
                                      "run without a window."),
        .commandLine = {QStringLiteral("start it in a desktop session (or over ssh -X)"),
                        {{"setting.ini",
                          "settings: COM port, daily reset, module password, language"},
                         {"lang.txt", "texts of the window, one column per language", true},
                         {"log.txt", "log of the daily resets"},
                         {"logo.jpg", "picture of the About box, when present", true}}},
        .scriptedRun = QStringLiteral("search-once"),
        .scriptedRunDescription =
            QStringLiteral("Search the LAN once, print the list and the log and quit."),
        .isCommandWord = modsetup::isCommandWord,
        .runCommandLine = runCommandLine,
    };
}

} // namespace

int main(int argc, char* argv[]) {
    platform::WindowProgramStart start(modsetupProgram());
    if (const std::optional<int> ended = start.start(argc, argv))
        return *ended;

    modsetup::StartFiles files = modsetup::startFiles(start.folders());
    std::optional<modsetup::LangTable> lang = modsetup::loadlangAtStart(files.langDir);
    if (!lang)
        return 1;

    std::unique_ptr<sim::ModsetupDemo> simulation;
    std::unique_ptr<platform::UdpNetwork> realNetwork;
    platform::UdpNetwork* network = nullptr;
    if (start.demo()) {
        simulation = std::make_unique<sim::ModsetupDemo>();
        QString error;
        if (!simulation->start(&error))
            std::fprintf(stderr, "modsetup: demo modules: %s\n", qPrintable(error));
        network = &simulation->pcNetwork();
    } else {
        realNetwork = platform::createRealUdpNetwork();
        network = realNetwork.get();
    }
    const std::unique_ptr<platform::SerialPort> serialPort = platform::createSerialPort();

    modsetup::Form1 window({
        .network = *network,
        .serialPort = *serialPort,
        .programDir = files.programDir,
        .lang = std::move(*lang),
        .noticeIcon = nullptr,
        .clock = nullptr,
        .logoFile = files.logoFile,
        .comDevice = simulation ? simulation->comDevicePattern() : QString(),
        .notCopied = files.notCopied,
    });
    return start.exec(window, [&window] { modsetup::StartSearchOnce(window); });
}
