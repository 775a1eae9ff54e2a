// modsetup-lan-probe: the LAN exchange on the real network, for the end-to-end test. It
// searches, prints every row, writes the given module IP into the first module found and
// prints the log; exits 0 when a module was found and the write was sent.
#include "LanExchange.h"
#include "UdpSocket.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

using namespace modsetup;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: modsetup-lan-probe NEW-MODULE-IP\n");
        return 2;
    }
    const auto network = platform::createRealUdpNetwork();
    const LangTable lang;
    LanExchange exchange(*network, lang, QString());
    QString log;
    QObject::connect(&exchange, &LanExchange::logged, [&log](const QString& text, LogMode mode) {
        log = mode == LogMode::Replace ? text : log + QStringLiteral("\n") + text;
    });
    QObject::connect(&exchange, &LanExchange::rowListed, [](const QString& row) {
        std::printf("row: %s\n", qPrintable(row));
        std::fflush(stdout);
    });
    QObject::connect(&exchange, &LanExchange::messageBoxRequested, [&app](const QString& text) {
        std::printf("message: %s\n", qPrintable(text));
        app.exit(1);
    });
    int result = 1;
    QTimer::singleShot(ReplyWindowMs + 200, &app, [&] {
        if (exchange.moduleRowCount() > 0) {
            ParameterArea area;
            area.moduleIp = args[1];
            exchange.netSet(1, area, QStringLiteral("583926"));
            result = log.contains(QStringLiteral("lang_setupSuccess")) ? 0 : 1;
        }
        std::printf("log: %s\n", qPrintable(log));
        QTimer::singleShot(500, &app, [&app, &result] { app.exit(result); });
    });
    exchange.search();
    return app.exec();
}
