// tcptool: a TCP test server for up to 16 clients.
#include "Form1.h"
#include "GuardedApplication.h"

#include <QCommandLineParser>

#include <algorithm>
#include <cstdio>

namespace {

// Prints the answer and ends the program when the arguments ask for help or the version.
void answerHelpOrVersion(QCommandLineParser& parser, QCoreApplication& app) {
    const QStringList answered{QStringLiteral("help"), QStringLiteral("help-all"),
                               QStringLiteral("version")};
    if (std::ranges::any_of(answered, [&](const QString& name) { return parser.isSet(name); }))
        parser.process(app);
}

// --help and --version answer before the window system opens, so they need no display.
// Arguments with Qt's own options in them wait for the application, which takes those out.
void answerWithoutDisplay(QCommandLineParser& parser, int argc, char* argv[]) {
    QCoreApplication console(argc, argv);
    if (parser.parse(QCoreApplication::arguments()))
        answerHelpOrVersion(parser, console);
}

// False, after printing what is wrong and the usage, for arguments the program does not know.
bool parseArguments(QCommandLineParser& parser, QCoreApplication& app) {
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s: %s\n\n%s", qPrintable(QCoreApplication::applicationName()),
                     qPrintable(parser.errorText()), qPrintable(parser.helpText()));
        return false;
    }
    answerHelpOrVersion(parser, app);
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    tcptool::preferPlainEventDispatcher();
    QCoreApplication::setApplicationName(QStringLiteral("tcptool"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TCPTOOL_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A TCP test server for up to 16 clients, with relay and idle drop."));
    parser.addHelpOption();
    parser.addVersionOption();
    answerWithoutDisplay(parser, argc, argv);

    platform::GuardedApplication app(argc, argv);
    if (!parseArguments(parser, app))
        return 2;
    tcptool::Form1 form;
    form.show();
    return app.exec();
}
