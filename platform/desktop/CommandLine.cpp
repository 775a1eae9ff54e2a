/*
 * Answers help, version and wrong arguments of a window program before a display is needed, then
 * checks whether one can be expected. Qt's own options are taken out before the program's parser
 * runs, since it would refuse them as unknown, but the full list is kept to find the requested
 * platform. A returned number is the exit code to end with; nullopt means that the program goes on
 * and opens its window.
 */
#include "CommandLine.h"

#include "GuardedApplication.h"
#include "ProgramFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

// Options of QGuiApplication and QApplication that take a value (the next argument).
const QStringList QtValueOptions{
    QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
    QStringLiteral("qwindowgeometry"), QStringLiteral("geometry"),
    QStringLiteral("qwindowtitle"),    QStringLiteral("title"),
    QStringLiteral("qwindowicon"),     QStringLiteral("icon"),
    QStringLiteral("display"),         QStringLiteral("name"),
    QStringLiteral("session"),         QStringLiteral("style"),
    QStringLiteral("stylesheet"),      QStringLiteral("visual")};
// Options of theirs that stand alone, and the ones written name=value.
const QStringList QtFlagOptions{QStringLiteral("reverse"),     QStringLiteral("widgetcount"),
                                QStringLiteral("testability"), QStringLiteral("nograb"),
                                QStringLiteral("dograb"),      QStringLiteral("sync")};
// Matched as prefixes including the '=': "style=fusion" is one argument, while "style" alone is in
// the list above and takes the next argument with it.
const QStringList QtAssignedOptions{QStringLiteral("qmljsdebugger="), QStringLiteral("style="),
                                    QStringLiteral("stylesheet=")};

// Platforms that draw without a display server.
const QStringList DisplaylessPlatforms{QStringLiteral("offscreen"),   QStringLiteral("minimal"),
                                       QStringLiteral("minimalegl"),  QStringLiteral("linuxfb"),
                                       QStringLiteral("eglfs"),       QStringLiteral("vnc"),
                                       QStringLiteral("vkkhrdisplay")};

// Qt accepts its options with one dash or two: "-reverse", "--reverse".
QString qtOptionName(const QString& argument) {
    // An argument without a dash gives an empty name, which is in none of the lists, so it is kept
    // as an ordinary argument.
    if (!argument.startsWith(QLatin1Char('-')))
        return {};
    return argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
}

bool isQtAssignedOption(const QString& name) {
    for (const QString& prefix : QtAssignedOptions) {
        if (name.startsWith(prefix))
            return true;
    }
    return false;
}

QStringList argumentList(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

void printTo(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

QString filesSection(const QList<ProgramFile>& files) {
    if (files.isEmpty())
        return QStringLiteral("\nFiles: none; nothing is kept between runs.\n");
    const ProgramFolders folders = currentProgramFolders(QCoreApplication::applicationName());
    const QDir own(programFilesDir(folders));
    QString text = QStringLiteral("\nFiles:\n");
    for (const ProgramFile& file : files) {
        const QString name = QString::fromLatin1(file.name);
        const QString path = file.shipped ? shippedFile(folders, name) : own.filePath(name);
        text += QStringLiteral("  %1\n      %2\n")
                    .arg(QDir::toNativeSeparators(path), QString::fromUtf8(file.role));
    }
    return text;
}

std::optional<int> refuseArguments(const QCommandLineParser& parser, const QString& error) {
    printTo(stderr, QStringLiteral("%1: %2\n\n%3")
                        .arg(QCoreApplication::applicationName(), error, parser.helpText()));
    // The same number as ExitUsage of the console commands.
    return 2;
}

// Help, version and usage errors, answered while a console application exists.
std::optional<int> answerArguments(QCommandLineParser& parser, const QStringList& arguments,
                                   const WindowCommandLine& info) {
    // parse() only reports what is wrong, where process() would print its own message and end the
    // program.
    if (!parser.parse(arguments))
        return refuseArguments(parser, parser.errorText());
    // Comes before the help, so "--help extra" is a usage error too.
    if (!parser.positionalArguments().isEmpty())
        return refuseArguments(parser, QStringLiteral("unexpected argument '%1'")
                                           .arg(parser.positionalArguments().constFirst()));
    // Answered here and not by process(), which would print the help without the list of files.
    // The caller must have added the help and version options to the parser.
    if (parser.isSet(QStringLiteral("help"))) {
        printTo(stdout, parser.helpText() + filesSection(info.files));
        return 0;
    }
    if (parser.isSet(QStringLiteral("help-all")) || parser.isSet(QStringLiteral("version")))
        parser.process(arguments); // prints and ends the program
    return std::nullopt;
}

} // namespace

// The option is parsed like any other and merely left out of the help text.
QCommandLineOption testOption(const QString& name, const QString& description) {
    QCommandLineOption option(name, description);
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    return option;
}

QStringList withoutQtOptions(const QStringList& arguments) {
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // The first entry is the program's name. It is kept whatever it looks like, because the
        // parser skips the first entry of its list.
        const QString name = i == 0 ? QString() : qtOptionName(arguments[i]);
        // "prog -platform offscreen --help" becomes "prog --help": the value has to go with its
        // option, or it would be refused as an unexpected argument.
        if (QtValueOptions.contains(name)) {
            ++i; // and its value
            continue;
        }
        if (QtFlagOptions.contains(name) || isQtAssignedOption(name))
            continue;
        kept.append(arguments[i]);
    }
    return kept;
}

QString requestedPlatform(const QStringList& arguments, const QString& environmentPlatform) {
    // Starts after the program's name and stops one short of the end, because an option in last
    // place has no value to return. A platform given here goes before the one from the
    // environment.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (qtOptionName(arguments[i]) == QLatin1String("platform"))
            return arguments[i + 1];
    }
    return environmentPlatform;
}

bool displayAvailable(const QString& platform,
                      const std::function<QString(const char* name)>& environment) {
    const bool x11 = !environment("DISPLAY").isEmpty();
    const QString runtimeDir = environment("XDG_RUNTIME_DIR");
    // Wayland clients fall back to the socket "wayland-0" in the runtime directory when
    // WAYLAND_DISPLAY is not set, so its presence counts as a display as well.
    const bool wayland =
        !environment("WAYLAND_DISPLAY").isEmpty() ||
        (!runtimeDir.isEmpty() &&
         QFileInfo::exists(QDir(runtimeDir).filePath(QStringLiteral("wayland-0"))));
    if (platform.isEmpty())
        return x11 || wayland;
    // A list such as "wayland;xcb" is tried in order: one that can start is enough.
    for (const QString& entry : platform.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // A platform may carry parameters after a colon: "linuxfb:fb=/dev/fb1" is compared as
        // "linuxfb".
        const QString name = entry.section(QLatin1Char(':'), 0, 0);
        if (DisplaylessPlatforms.contains(name) || (name == QLatin1String("xcb") && x11) ||
            (name.startsWith(QLatin1String("wayland")) && wayland))
            return true;
        if (name != QLatin1String("xcb") && !name.startsWith(QLatin1String("wayland")))
            return true; // a plugin this check does not know: let Qt decide
    }
    // Reached when the list names nothing but xcb or Wayland and the display for them is missing,
    // as with "wayland;xcb" on a bare console.
    return false;
}

QString noDisplayLine(const QString& remedy) {
    return QStringLiteral("%1: no display: set DISPLAY or WAYLAND_DISPLAY, or %2\n")
        .arg(QCoreApplication::applicationName(), remedy);
}

std::optional<int> parseWindowCommandLine(QCommandLineParser& parser, int argc, char* argv[],
                                          const WindowCommandLine& info) {
    // Copied before an application object sees argv, because Qt may remove the options it
    // recognises from it.
    const QStringList arguments = argumentList(argc, argv);
    {
        // Lives only in this block: Qt allows one application object at a time, and the window
        // program has yet to create its own.
        QCoreApplication console(argc, argv);
        if (const std::optional<int> answered =
                answerArguments(parser, withoutQtOptions(arguments), info))
            return answered;
    }
    const QString line = noDisplayLine(info.noDisplayRemedy);
    // Needs the full list; withoutQtOptions would have dropped -platform together with its value.
    const QString platform = requestedPlatform(arguments, qEnvironmentVariable("QT_QPA_PLATFORM"));
    if (!displayAvailable(platform, [](const char* name) { return qEnvironmentVariable(name); })) {
        printTo(stderr, line);
        // A missing display gives 1, which tells it apart from the 2 of a wrong command line.
        return 1;
    }
    // A display that is named but does not answer is found by Qt itself.
    setStartFailureLine(line);
    return std::nullopt;
}

} // namespace platform
