/*
 * Parses the arguments in two passes that share one answering step. The early pass borrows a
 * short-lived console application and stays silent when parsing fails; the later pass runs with
 * the program's own application object and reports the failure.
 */
#include "CommandLine.h"

#include <algorithm>
#include <cstdio>

namespace platform {
namespace {

void answerHelpOrVersion(QCommandLineParser& parser, QCoreApplication& app) {
    const QStringList answered{QStringLiteral("help"), QStringLiteral("help-all"),
                               QStringLiteral("version")};
    // process() exits once it has printed an answer, so the call does not return when one of these
    // options is set.
    if (std::ranges::any_of(answered, [&](const QString& name) { return parser.isSet(name); }))
        parser.process(app);
}

} // namespace

void answerWithoutDisplay(QCommandLineParser& parser, int argc, char* argv[]) {
    QCoreApplication console(argc, argv);
    if (parser.parse(QCoreApplication::arguments()))
        answerHelpOrVersion(parser, console);
}

bool parseArguments(QCommandLineParser& parser, QCoreApplication& app) {
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s: %s\n\n%s", qPrintable(QCoreApplication::applicationName()),
                     qPrintable(parser.errorText()), qPrintable(parser.helpText()));
        return false;
    }
    answerHelpOrVersion(parser, app);
    return true;
}

} // namespace platform
