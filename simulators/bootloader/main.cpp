// devcfg-bootloader: the simulated boot loader on the PC's real interfaces, for
// end-to-end runs in a private network namespace. Writes the received image to a file
// and ends; ends with status 1 when no image arrives in time.
#include "BootLoaderSimulator.h"
#include "SafeFile.h"

#include <untPublic.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

// Returns the exit status for bad arguments and failed setup, so that main can report and leave in
// one statement. It differs from the 1 used when time runs out.
int failWith(const QString& text) {
    std::fprintf(stderr, "devcfg-bootloader: %s\n", qPrintable(text));
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated module boot loader"));
    parser.addHelpOption();
    const QCommandLineOption macOption(QStringLiteral("mac"), QStringLiteral("MAC address"),
                                       QStringLiteral("hex pairs"));
    const QCommandLineOption keyOption(
        QStringLiteral("key"), QStringLiteral("image key, 32 hexadecimal digits"),
        QStringLiteral("hex"), QString::fromLatin1(devcfg::DefaultImageKeyText));
    const QCommandLineOption plainOption(QStringLiteral("plain"),
                                         QStringLiteral("the image arrives unenciphered"));
    const QCommandLineOption outputOption(QStringLiteral("output"),
                                          QStringLiteral("file for the received image"),
                                          QStringLiteral("path"));
    const QCommandLineOption timeoutOption(QStringLiteral("timeout"),
                                           QStringLiteral("seconds to wait for the image"),
                                           QStringLiteral("seconds"), QStringLiteral("60"));
    parser.addOptions({macOption, keyOption, plainOption, outputOption, timeoutOption});
    parser.process(app);

    devcfg::MacBytes mac{};
    if (!devcfg::MacTextToBytes(parser.value(macOption), mac.data()))
        return failWith(QStringLiteral("--mac needs six hexadecimal pairs"));
    const std::optional<devcfg::PC1Key> key = devcfg::ImageKeyFromText(parser.value(keyOption));
    if (!key)
        return failWith(QStringLiteral("--key needs 32 hexadecimal digits"));
    if (!parser.isSet(outputOption))
        return failWith(QStringLiteral("--output is required"));
    bool secondsValid = false;
    const int seconds = parser.value(timeoutOption).toInt(&secondsValid);
    if (!secondsValid || seconds <= 0)
        return failWith(QStringLiteral("--timeout needs a positive number of seconds"));

    const std::unique_ptr<platform::UdpNetwork> network = platform::createRealUdpNetwork();
    sim::BootLoaderSimulator bootLoader(*network, mac);
    bootLoader.setImageKey(*key);
    bootLoader.setDeciphers(!parser.isSet(plainOption));
    QString error;
    if (!bootLoader.listen(&error))
        return failWith(error);

    const QString output = parser.value(outputOption);
    QObject::connect(
        &bootLoader, &sim::BootLoaderSimulator::imageReceived, &app, [&](const QByteArray& image) {
            const auto failure = platform::replaceFile(output, image);
            if (failure)
                std::fprintf(stderr, "devcfg-bootloader: %s\n", qPrintable(failure->text()));
            const bool written = !failure;
            // The final acknowledgement must leave before the sockets go.
            QTimer::singleShot(200, &app, [&app, written] { app.exit(written ? 0 : 2); });
        });
    QTimer::singleShot(seconds * 1000, &app, [&app] {
        std::fputs("devcfg-bootloader: no image arrived in time\n", stderr);
        app.exit(1);
    });
    std::fputs("devcfg-bootloader: listening\n", stdout);
    std::fflush(stdout);
    return app.exec();
}
