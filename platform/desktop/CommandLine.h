// The programs' command lines: --help and --version answered before the window system
// opens (so they need no display), and unknown options refused with the usage.
#pragma once

#include <QCommandLineParser>
#include <QCoreApplication>

namespace platform {

// Prints the answer and ends the program when the arguments ask for help or the version.
// Arguments with Qt's own options in them wait for the application, which takes those out.
void answerWithoutDisplay(QCommandLineParser& parser, int argc, char* argv[]);

// False, after printing what is wrong and the usage, for arguments the program does not
// know; ends the program after printing help or the version.
bool parseArguments(QCommandLineParser& parser, QCoreApplication& app);

} // namespace platform
