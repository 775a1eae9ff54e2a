// tcptool: a TCP test server for up to 16 clients.
#include "CommandLine.h"
#include "DemoClients.h"
#include "Form1.h"
#include "GuardedApplication.h"
#include "QuitSignals.h"
#include "ScreenFit.h"
#include "ScreenPlacement.h"
#include "WindowPlace.h"
#include "WindowPlacement.h"

#include <QCommandLineParser>
#include <QScreen>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace {

// A loopback port nobody listens on now.
quint16 freeLoopbackPort() {
    // Binding to port 0 lets the kernel pick a free port, and getsockname() reads back which one.
    // The socket is closed again before returning, so the number is not reserved for the caller. A
    // failure at any step gives 0.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool found = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(fd);
    return found ? ntohs(address.sin_port) : 0;
}

} // namespace

int main(int argc, char* argv[]) {
    // Called before the application object exists, since Qt sets up the main thread's event
    // dispatcher together with it.
    tcptool::preferPlainEventDispatcher();
    QCoreApplication::setApplicationName(QStringLiteral("tcptool"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TCPTOOL_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A TCP test server for up to 16 clients, with relay and idle drop."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption demo(
        QStringLiteral("demo"),
        QStringLiteral("Listen on a free loopback port, with three simulated clients that talk."));
    parser.addOption(demo);
    // A value here is an exit code: the command line has been dealt with, and main() returns
    // without creating the application.
    if (const std::optional<int> answered = platform::parseWindowCommandLine(
            parser, argc, argv,
            {QStringLiteral("start it in a desktop session (or over ssh -X)"), {}}))
        return *answered;

    platform::GuardedApplication app(argc, argv);
    platform::useProgramIcon(QStringLiteral("tcptool"));
    tcptool::ServerOptions options;
    options.loopbackOnly = parser.isSet(demo);
    // The plain pointer is kept because fitToScreen() takes over the window and may return a
    // different widget. Only when the form itself is still the window is its placement applied.
    auto* form = new tcptool::Form1(options);
    std::unique_ptr<QWidget> window(form);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        window = tcptool::fitToScreen(std::move(window), available);
        if (window.get() == form) {
            tcptool::WindowPlacement placement(tcptool::defaultPlacementPath());
            tcptool::placeWindow(*form, placement, available);
        }
    }
    window->show();
    std::unique_ptr<tcptool::DemoClients> clients;
    // The clients are created only once the form listens, and they get the port the form reports.
    // Being declared after the window, they are destroyed before it.
    if (parser.isSet(demo) && form->listenOn(freeLoopbackPort()))
        clients = std::make_unique<tcptool::DemoClients>(form->listeningPort());
    // Closed as by the user, so the log file ends cleanly and the clients are let go.
    platform::closeWindowsOnQuitSignals();
    return app.exec();
}
