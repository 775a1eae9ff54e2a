// The send workers are sized from the cores the process may use: pinned to a few cores, a
// relay that started a quarter of the whole machine's workers kept the window's thread
// waiting for a core.
#include "TcpSocket.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sched.h>

#include <thread>

namespace {

int threadsNamed(const QByteArray& name) {
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            ++count;
    }
    return count;
}

// Keeps at most the first `cores` of the allowed cores (all of them when fewer are allowed,
// as under a pinned test run).
bool pinToFirstCores(int cores) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return false;
    cpu_set_t kept;
    CPU_ZERO(&kept);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &kept);
            ++taken;
        }
    }
    return ::sched_setaffinity(0, sizeof kept, &kept) == 0;
}

} // namespace

class SendWorkersTest : public QObject {
    Q_OBJECT
private slots:
    // Four allowed cores (or fewer) get one worker, however many the machine has; on a
    // machine of fewer than eight cores a quarter of all was one as well, so the check tells
    // nothing.
    void onePerFourAllowedCores() {
        if (std::thread::hardware_concurrency() < 8)
            QSKIP("needs a machine of at least 8 cores to tell the counts apart");
        QVERIFY(pinToFirstCores(4));
        const platform::TcpSocket socket; // the workers start with the first socket
        // Each worker names itself once running.
        QTRY_COMPARE_WITH_TIMEOUT(threadsNamed("tcp-send"), 1, 5000);
    }
};

QTEST_GUILESS_MAIN(SendWorkersTest)
#include "tst_sendworkers.moc"
