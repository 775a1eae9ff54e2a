// When the bridge tries the server again, on a clock the test moves.
#include "ReconnectPolicy.h"

#include <QTest>

using ttybridge::ReconnectPolicy;
using namespace std::chrono_literals;

// Replays a short script of failures and connections against a fresh policy for each row and
// compares the pauses it returns. The time is handed in with each call, so an hour passes without
// waiting.
Q_DECLARE_METATYPE(QList<qint64>)

class ReconnectTest : public QObject {
    Q_OBJECT
private slots:
    // Each step: milliseconds after the previous event, then 'f' (failure) or 'c' (connected).
    void pauses_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QList<qint64>>("pauses");
        QTest::newRow("refused again and again: doubling up to 30 s")
            << "0f 0f 0f 0f 0f 0f 0f 0f 0f"
            << QList<qint64>{500, 1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000};
        QTest::newRow("a connection that stayed up starts over")
            << "0f 0f 0f 0c 60000f 0f" << QList<qint64>{500, 1000, 2000, 500, 1000};
        // 200 ms of connection is too short to reset the doubling: the pauses go on from 1000 to
        // 2000 and 4000, where 60000 ms in the row above led back to 500.
        QTest::newRow("a connection closed at once does not")
            << "0f 0f 0c 200f 0c 200f" << QList<qint64>{500, 1000, 2000, 4000};
        QTest::newRow("the first connection ending after a long run")
            << "0c 3600000f" << QList<qint64>{500};
    }
    void pauses() {
        QFETCH(QString, steps);
        ReconnectPolicy policy;
        ReconnectPolicy::Clock::time_point now{};
        QList<qint64> pauses;
        for (const QString& step : steps.split(QLatin1Char(' '))) {
            // "60000f" moves the clock by 60000 ms and then fails. The returned pauses are not
            // added to the clock.
            now += std::chrono::milliseconds(step.chopped(1).toLongLong());
            if (step.endsWith(QLatin1Char('c')))
                policy.connected(now);
            else
                pauses << policy.pauseAfterFailure(now).count();
        }
        QTEST(pauses, "pauses");
    }
};

QTEST_GUILESS_MAIN(ReconnectTest)
#include "tst_reconnect.moc"
