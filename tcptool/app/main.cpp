// tcptool: a TCP test server for up to 16 clients.
#include "CommandLine.h"
#include "Form1.h"
#include "GuardedApplication.h"

#include <QCommandLineParser>

int main(int argc, char* argv[]) {
    // Qt chooses its event dispatcher when the application object is created, so this call has to
    // come before that.
    tcptool::preferPlainEventDispatcher();
    QCoreApplication::setApplicationName(QStringLiteral("tcptool"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TCPTOOL_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A TCP test server for up to 16 clients, with relay and idle drop."));
    parser.addHelpOption();
    parser.addVersionOption();
    // No application object exists yet, so the raw arguments are passed in.
    platform::answerWithoutDisplay(parser, argc, argv);

    platform::GuardedApplication app(argc, argv);
    if (!platform::parseArguments(parser, app))
        return 2;
    // Declared after app, so the window is destroyed before the application object it depends on.
    tcptool::Form1 form;
    form.show();
    return app.exec();
}
