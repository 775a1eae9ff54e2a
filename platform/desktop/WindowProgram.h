// How devcfg and modsetup start. A first argument that is a command word runs the program's
// command line without a window (Qt Core only, no display). Otherwise the window's options
// are parsed (--help and --version need no display), a person's start claims the one copy
// per user, and the application is made with the program's icon; once the program has
// built its window, exec shows it and runs the event loop.
#pragma once

#include "CommandLine.h"
#include "ProgramFiles.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace platform {

class GuardedApplication;
class SingleInstance;

struct WindowProgram {
    QString name;
    QString version;
    QString description; // what --help says first
    WindowCommandLine commandLine;
    // The unattended run that tests drive (such as "search-read-once"), and what it does.
    QString scriptedRun;
    QString scriptedRunDescription;
    std::function<bool(const QString& word)> isCommandWord;
    // The arguments after the program's name, and the program's folders.
    std::function<int(const QStringList& arguments, const ProgramFolders& folders)> runCommandLine;
};

class WindowProgramStart {
public:
    explicit WindowProgramStart(WindowProgram program);
    ~WindowProgramStart();
    WindowProgramStart(const WindowProgramStart&) = delete;
    WindowProgramStart& operator=(const WindowProgramStart&) = delete;

    // The exit status when the program ends here: it ran a command word, answered --help
    // or --version, refused its arguments, found no display, or a running copy came to the
    // front. nullopt: the application exists now, and the window is the program's to build.
    std::optional<int> start(int& argc, char** argv);

    bool demo() const { return m_parser.isSet(m_demo); }
    // Known once the application exists.
    const ProgramFolders& folders() const { return m_folders; }

    // Shows the window (with --quit-after-first-frame only until its first frame), brings it
    // to the front when a later copy starts, closes it on the quit signals, starts the
    // unattended run when asked for, and runs the event loop.
    int exec(QWidget& window, const std::function<void()>& startScriptedRun);

private:
    // Copies that tests drive run side by side with a person's.
    bool drivenByTest() const;

    WindowProgram m_program;
    QCommandLineParser m_parser;
    QCommandLineOption m_demo;
    QCommandLineOption m_scriptedRun;
    QCommandLineOption m_quitAfterFirstFrame;
    ProgramFolders m_folders;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<GuardedApplication> m_application;
};

} // namespace platform
