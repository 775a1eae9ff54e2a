/*
 * Takes a program from its command line to a running window. start() either returns an exit
 * status, and the process is done, or returns nullopt with the application object made; the caller
 * then builds its window and passes it to exec(). That order is required: exec() uses the parsed
 * options and the SingleInstance that start() leaves in the members.
 */
#include "WindowProgram.h"

#include "GuardedApplication.h"
#include "QuitAfterFirstFrame.h"
#include "QuitSignals.h"
#include "ScreenPlacement.h"
#include "SingleInstance.h"

#include <QThreadPool>
#include <QWidget>

#include <utility>

namespace platform {

// m_program is declared first, so it is filled before m_scriptedRun reads it; program itself has
// been moved from by then.
WindowProgramStart::WindowProgramStart(WindowProgram program)
    : m_program(std::move(program)),
      m_demo(QStringLiteral("demo"), QStringLiteral("Run against simulated modules.")),
      m_scriptedRun(testOption(m_program.scriptedRun, m_program.scriptedRunDescription)),
      m_quitAfterFirstFrame(testOption(
          QStringLiteral("quit-after-first-frame"),
          QStringLiteral("Print the number of widgets and quit once the window has been drawn."))) {
    QCoreApplication::setApplicationName(m_program.name);
    QCoreApplication::setApplicationVersion(m_program.version);
    m_parser.setApplicationDescription(m_program.description);
    m_parser.addHelpOption();
    m_parser.addVersionOption();
    m_parser.addOptions({m_demo, m_scriptedRun, m_quitAfterFirstFrame});
}

WindowProgramStart::~WindowProgramStart() = default;

std::optional<int> WindowProgramStart::start(int& argc, char** argv) {
    if (argc > 1 && m_program.isCommandWord(QString::fromLocal8Bit(argv[1]))) {
        // This application object is local and gone once the command line returns, so it does not
        // meet the GuardedApplication made further down.
        const QCoreApplication console(argc, argv);
        m_folders = currentProgramFolders(m_program.name);
        return m_program.runCommandLine(QCoreApplication::arguments().mid(1), m_folders);
    }
    if (const std::optional<int> answered =
            parseWindowCommandLine(m_parser, argc, argv, m_program.commandLine))
        return answered;
    // A person gets one window: it binds the program's fixed ports and owns its settings.
    m_instance = std::make_unique<SingleInstance>(m_program.name);
    // A test-driven start skips only the claim. The SingleInstance is still made, because exec()
    // calls listen() on it in both cases.
    if (!drivenByTest())
        if (const std::optional<int> handedOver = m_instance->claim())
            return handedOver;

    m_application = std::make_unique<GuardedApplication>(argc, argv);
    m_folders = currentProgramFolders(m_program.name);
    useProgramIcon(m_program.name);
    // The windows' frames are small: starting worker threads to paint them costs more
    // (about a third of the start-up) than it saves.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    return std::nullopt;
}

bool WindowProgramStart::drivenByTest() const {
    return m_parser.isSet(m_scriptedRun) || m_parser.isSet(m_quitAfterFirstFrame);
}

int WindowProgramStart::exec(QWidget& window, const std::function<void()>& startScriptedRun) {
    if (m_parser.isSet(m_quitAfterFirstFrame))
        quitAfterFirstFrame(window);
    window.show();
    // The callback refers to window, so window must outlive it.
    m_instance->listen([&window] { bringToFront(&window); });
    if (m_parser.isSet(m_scriptedRun))
        startScriptedRun();
    closeWindowsOnQuitSignals();
    return QApplication::exec();
}

} // namespace platform
