// The programs' window command lines, parsed before the window system opens: --help
// (with the files the program uses) and --version need no display, an unknown option or
// argument gets the usage and exit status 2, and a start without a usable display one
// line and exit status 1 instead of Qt's abort.
#pragma once

#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace platform {

// A file the program reads or writes, as --help lists it: in the program's files folder,
// or (shipped) the user's copy there else the one the install ships.
struct ProgramFile {
    const char* name;
    const char* role;
    bool shipped = false;
};

struct WindowCommandLine {
    // Appended to "no display: set DISPLAY or WAYLAND_DISPLAY, or ".
    QString noDisplayRemedy;
    QList<ProgramFile> files;
};

// An option that drives the window for tests and benchmarks: accepted, not in --help.
QCommandLineOption testOption(const QString& name, const QString& description);

// Parses argv for a window start. nullopt: go on and create the application; otherwise
// the help, version, usage error or missing display has been reported and the program
// ends with the status returned.
std::optional<int> parseWindowCommandLine(QCommandLineParser& parser, int argc, char* argv[],
                                          const WindowCommandLine& info);

// The arguments without Qt's own options (and their values), which the application
// takes out itself once it exists.
QStringList withoutQtOptions(const QStringList& arguments);

// The platform plugin Qt will try ("xcb", "wayland;xcb", "offscreen", ...; empty: its
// default), from -platform or else QT_QPA_PLATFORM.
QString requestedPlatform(const QStringList& arguments, const QString& environmentPlatform);

// Whether that platform can show a window with this environment (getenv-like lookup).
bool displayAvailable(const QString& platform,
                      const std::function<QString(const char* name)>& environment);

// The one line said when no window can be shown, for the running program.
QString noDisplayLine(const QString& remedy);

} // namespace platform
