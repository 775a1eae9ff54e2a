// What a command run in process writes to stdout and stderr: both descriptors point at
// temporary files for the run (or stderr at a pseudo-terminal, to see what a person at a
// terminal sees), and are put back afterwards. stdin is empty and no terminal, unless the
// run is given what a person types: then stdin reads it from the same pseudo-terminal.
#pragma once

#include <QByteArray>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <pty.h>
#include <unistd.h>

namespace testconsole {

struct ConsoleText {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

enum class StderrTo { File, Terminal };

namespace detail {

// One descriptor pointed elsewhere until the end of the scope.
class Redirect {
public:
    Redirect(int descriptor, int target) : m_descriptor(descriptor), m_saved(::dup(descriptor)) {
        std::fflush(nullptr);
        ::dup2(target, descriptor);
    }
    ~Redirect() {
        std::fflush(nullptr);
        ::dup2(m_saved, m_descriptor);
        ::close(m_saved);
    }
    Redirect(const Redirect&) = delete;
    Redirect& operator=(const Redirect&) = delete;

private:
    int m_descriptor;
    int m_saved;
};

inline QByteArray drain(int descriptor) {
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t got; (got = ::read(descriptor, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    return bytes;
}

inline QByteArray contentsOf(QTemporaryFile& file) {
    file.seek(0);
    return file.readAll();
}

} // namespace detail

// Runs run() (which gives an exit code) with the console captured; typed puts stderr on
// the terminal too. A pseudo-terminal holds what the run writes until it is read, so a
// run that writes more than a few kilobytes to a terminal stderr would block: keep such
// runs short.
template <typename Run>
ConsoleText capture(Run run, StderrTo stderrTo = StderrTo::File,
                    const std::optional<QByteArray>& typed = std::nullopt) {
    ConsoleText text;
    QTemporaryFile out;
    QTemporaryFile err;
    int terminal = -1;
    int terminalSide = -1;
    if (!out.open() || !err.open())
        qFatal("no temporary files for the console");
    if ((stderrTo == StderrTo::Terminal || typed) &&
        ::openpty(&terminal, &terminalSide, nullptr, nullptr, nullptr) != 0)
        qFatal("no pseudo-terminal for the console");
    if (typed && ::write(terminal, typed->constData(), size_t(typed->size())) != typed->size())
        qFatal("cannot type on the pseudo-terminal");
    // Never the keyboard of whoever runs the tests.
    const int empty = ::open("/dev/null", O_RDONLY);
    {
        const detail::Redirect toOut(STDOUT_FILENO, out.handle());
        const detail::Redirect toErr(STDERR_FILENO, terminal >= 0 ? terminalSide : err.handle());
        const detail::Redirect toIn(STDIN_FILENO, typed ? terminalSide : empty);
        text.exitCode = run();
    }
    ::close(empty);
    std::clearerr(stdin);
    text.out = detail::contentsOf(out);
    if (terminal < 0) {
        text.err = detail::contentsOf(err);
        return text;
    }
    ::close(terminalSide);
    ::fcntl(terminal, F_SETFL, ::fcntl(terminal, F_GETFL) | O_NONBLOCK);
    text.err = detail::drain(terminal);
    ::close(terminal);
    return text;
}

} // namespace testconsole
