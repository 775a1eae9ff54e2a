// Start-up: devcfg and modsetup against a bare Qt Widgets window with the same number of
// widgets, in the same run (target: the first frame in at most 1.3 times the bare window's).
// Each is started as its own process, alternately, so that the machine's load drifts over
// both alike, and the medians are compared. Two figures from the moment the bench starts
// the process: to its first frame (painted and flushed; the target's figure) and to its
// exit (the first frame plus closing and teardown).
//
//   bench_startup [DEVCFG [MODSETUP]]   times each with --quit-after-first-frame against
//                                        the bare window
//   bench_startup --bare N              the bare window with N widgets (a child of the run)
//
// PROGRAM --quit-after-first-frame (QuitAfterFirstFrame.h): after its first frame the
// program prints "first frame: T ns" on the steady clock, which is the system's monotonic
// clock shared by all processes, and "widgets: N", then closes, exit code 0. The bare window
// goes through the same code.
#include "QuitAfterFirstFrame.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr int Rounds = 21; // the medians of fewer swing by +-0.2 on a shared machine
constexpr int ChildTimeoutMs = 30000;

// Labels, edits, lists and buttons in a grid until the application holds `widgets`
// widgets in all, their inner widgets included. devcfg's menu always names the other
// language in its own script, so whatever language it starts in, its first frame draws
// Han characters and Qt loads a fallback font for them; the first label does the same
// here, so that cost is counted on both sides.
int runBareWindow(int widgets) {
    QMainWindow window;
    auto* central = new QWidget;
    auto* grid = new QGridLayout(central);
    window.setCentralWidget(central);
    for (int i = 0; QApplication::allWidgets().size() < widgets; ++i) {
        QWidget* widget = nullptr;
        switch (i % 4) {
        case 0:
            widget =
                new QLabel(i == 0 ? QString::fromUtf8("中文") : QStringLiteral("Label %1").arg(i));
            break;
        case 1:
            widget = new QLineEdit(QStringLiteral("%1").arg(i));
            break;
        case 2: {
            auto* list = new QComboBox;
            list->addItems({QStringLiteral("9600"), QStringLiteral("115200")});
            widget = list;
            break;
        }
        default:
            widget = new QPushButton(QStringLiteral("Button %1").arg(i));
            break;
        }
        grid->addWidget(widget, i / 8, i % 8);
    }
    platform::quitAfterFirstFrame(window);
    window.resize(807, 586);
    window.show();
    return QApplication::exec();
}

qint64 steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A child's times from just before it was started; -1: the child failed.
struct Run {
    qint64 firstFrameNs = -1;
    qint64 exitNs = -1;
    QString output;
};

qint64 firstFrameAt(const QString& output) {
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("first frame: (\\d+) ns")).match(output);
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

Run timeChild(const QString& program, const QStringList& arguments, const QString& workDir) {
    QProcess child;
    child.setWorkingDirectory(workDir);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const qint64 startedNs = steadyNs();
    child.start(program, arguments);
    const bool finished = child.waitForFinished(ChildTimeoutMs);
    const qint64 exitNs = steadyNs() - startedNs;
    if (!finished)
        child.kill();
    child.waitForFinished();
    Run run;
    run.output = QString::fromLocal8Bit(child.readAll());
    const qint64 frameNs = firstFrameAt(run.output);
    if (finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
        frameNs >= startedNs) {
        run.firstFrameNs = frameNs - startedNs;
        run.exitNs = exitNs;
    }
    return run;
}

int widgetCount(const QString& output) {
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("widgets: (\\d+)")).match(output);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

double medianMs(QList<qint64> samples) {
    std::sort(samples.begin(), samples.end());
    return samples.at(samples.size() / 2) / 1e6;
}

// Prints one figure's medians and their ratio; the ratio.
double printFigure(const char* name, const char* figure, const QList<qint64>& programNs,
                   const QList<qint64>& bareNs) {
    const double programMs = medianMs(programNs), bareMs = medianMs(bareNs);
    const double ratio = programMs / bareMs;
    std::printf("  to %-11s %s %7.2f  bare %7.2f  ratio %.2f\n", figure, name, programMs, bareMs,
                ratio);
    return ratio;
}

// A program under test and the files it needs beside it.
struct Program {
    QString name;
    QString path;
    QStringList companions; // copied from the program's folder
};

// Copies the program into work with its companions; the path of the copy, empty on failure.
QString copyProgram(const Program& program, const QTemporaryDir& work) {
    QString copy = work.filePath(program.name);
    if (!work.isValid() || !QFile::copy(program.path, copy))
        return {};
    const QDir from = QFileInfo(program.path).dir();
    for (const QString& name : program.companions)
        if (!QFile::copy(from.filePath(name), work.filePath(name)))
            return {};
    return copy;
}

// Prints the medians and the ratio; false when the ratio misses the target or a run failed.
bool compare(const Program& program) {
    // The programs keep their settings beside their executable: time a copy.
    QTemporaryDir work;
    const QString path = copyProgram(program, work);
    const QByteArray nameBytes = program.name.toLocal8Bit();
    const char* name = nameBytes.constData();
    if (path.isEmpty()) {
        std::fprintf(stderr, "cannot copy %s and its files\n", qPrintable(program.path));
        return false;
    }
    const QStringList arguments{QStringLiteral("--quit-after-first-frame")};
    const Run first = timeChild(path, arguments, work.path()); // also writes its files once
    const int widgets = widgetCount(first.output);
    if (first.firstFrameNs < 0 || widgets == 0) {
        std::fprintf(stderr, "%s --quit-after-first-frame failed or printed no widget count:\n%s\n",
                     name, qPrintable(first.output));
        return false;
    }
    const QStringList bareArguments{QStringLiteral("--bare"), QString::number(widgets)};
    const QString self = QCoreApplication::applicationFilePath();
    timeChild(self, bareArguments, work.path()); // the same warm-up for the bare window

    QList<qint64> programFrameNs, bareFrameNs, programExitNs, bareExitNs;
    for (int round = 0; round < Rounds; ++round) {
        const Run run = timeChild(path, arguments, work.path());
        const Run bare = timeChild(self, bareArguments, work.path());
        if (run.firstFrameNs < 0 || bare.firstFrameNs < 0) {
            std::fprintf(stderr, "a child failed:\n%s\n%s\n", qPrintable(run.output),
                         qPrintable(bare.output));
            return false;
        }
        programFrameNs.append(run.firstFrameNs);
        bareFrameNs.append(bare.firstFrameNs);
        programExitNs.append(run.exitNs);
        bareExitNs.append(bare.exitNs);
    }
    std::printf("%s widgets: %d (bare window: %d); medians of %d, ms from the start\n", name,
                widgets, widgetCount(timeChild(self, bareArguments, work.path()).output), Rounds);
    const double frameRatio = printFigure(name, "first frame", programFrameNs, bareFrameNs);
    printFigure(name, "exit", programExitNs, bareExitNs);
    std::printf("ratio %s / bare, first frame: %.2f (target <= 1.30)\n", name, frameRatio);
    return frameRatio <= 1.3;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && QByteArray(argv[1]) == "--bare") {
        QApplication app(argc, argv);
        return runBareWindow(QByteArray(argv[2]).toInt());
    }
    QCoreApplication app(argc, argv);
    const Program devcfg{QStringLiteral("devcfg"),
                         argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : QStringLiteral(QRV_DEVCFG_PATH),
                         {}};
    const Program modsetup{QStringLiteral("modsetup"),
                           argc > 2 ? QString::fromLocal8Bit(argv[2])
                                    : QStringLiteral(QRV_MODSETUP_PATH),
                           {QStringLiteral("lang.txt")}};
    const bool devcfgMet = compare(devcfg);
    const bool modsetupMet = compare(modsetup);
    return devcfgMet && modsetupMet ? 0 : 1;
}
