// Start-up: devcfg from process start to its first shown frame and exit (offscreen),
// against a bare Qt Widgets window with the same number of widgets, in the same run
// (target: at most 1.3 times). Each is started as its own process, alternately, and
// the medians are compared.
//
//   bench_startup [DEVCFG]   times DEVCFG --quit-after-first-frame against the bare window
//   bench_startup --bare N   the bare window with N widgets (a child of the run above)
//
// devcfg --quit-after-first-frame: once frm_Main has painted its first frame, devcfg
// prints "widgets: N" (QApplication::allWidgets().size()) and closes through its
// normal close path, exit code 0.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Rounds = 21; // the medians of fewer swing by +-0.2 on a shared machine
constexpr int ChildTimeoutMs = 30000;

// Quits the application after the watched window has painted once.
class FirstFrameQuit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }
};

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
    FirstFrameQuit quitter;
    window.installEventFilter(&quitter);
    window.resize(807, 586);
    window.show();
    const int result = QApplication::exec();
    std::printf("widgets: %lld\n", static_cast<long long>(QApplication::allWidgets().size()));
    return result;
}

struct Run {
    qint64 ns = -1; // -1: the child failed
    QString output;
};

Run timeChild(const QString& program, const QStringList& arguments, const QString& workDir) {
    QProcess child;
    child.setWorkingDirectory(workDir);
    child.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    child.start(program, arguments);
    const bool finished = child.waitForFinished(ChildTimeoutMs);
    const qint64 ns = timer.nsecsElapsed();
    if (!finished)
        child.kill();
    child.waitForFinished();
    Run run;
    run.output = QString::fromLocal8Bit(child.readAll());
    if (finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
        run.ns = ns;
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

int compare(const QString& devcfgPath) {
    // devcfg keeps program.ini and lang.txt beside its executable: time a copy.
    QTemporaryDir work;
    const QString devcfg = work.filePath(QStringLiteral("devcfg"));
    if (!work.isValid() || !QFile::copy(devcfgPath, devcfg)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(devcfgPath));
        return 1;
    }
    const QStringList devcfgArguments{QStringLiteral("--quit-after-first-frame")};
    const Run first = timeChild(devcfg, devcfgArguments, work.path()); // also writes its files once
    const int widgets = widgetCount(first.output);
    if (first.ns < 0 || widgets == 0) {
        std::fprintf(stderr,
                     "devcfg --quit-after-first-frame failed or printed no widget count:\n%s\n",
                     qPrintable(first.output));
        return 1;
    }
    const QStringList bareArguments{QStringLiteral("--bare"), QString::number(widgets)};
    const QString self = QCoreApplication::applicationFilePath();
    timeChild(self, bareArguments, work.path()); // the same warm-up for the bare window

    QList<qint64> devcfgNs, bareNs;
    for (int round = 0; round < Rounds; ++round) {
        const Run program = timeChild(devcfg, devcfgArguments, work.path());
        const Run bare = timeChild(self, bareArguments, work.path());
        if (program.ns < 0 || bare.ns < 0) {
            std::fprintf(stderr, "a child failed:\n%s\n%s\n", qPrintable(program.output),
                         qPrintable(bare.output));
            return 1;
        }
        devcfgNs.append(program.ns);
        bareNs.append(bare.ns);
    }
    const double devcfgMs = medianMs(devcfgNs), bareMs = medianMs(bareNs);
    const double ratio = devcfgMs / bareMs;
    std::printf("widgets: %d (bare window: %d)\n", widgets,
                widgetCount(timeChild(self, bareArguments, work.path()).output));
    std::printf("devcfg to first frame and exit: %8.2f ms (median of %d)\n", devcfgMs, Rounds);
    std::printf("bare window, same widget count: %8.2f ms (median of %d)\n", bareMs, Rounds);
    std::printf("ratio devcfg / bare: %.2f (target <= 1.30)\n", ratio);
    return ratio <= 1.3 ? 0 : 1;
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
    return compare(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(QRV_DEVCFG_PATH));
}
