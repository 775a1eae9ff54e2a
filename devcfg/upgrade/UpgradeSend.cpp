// devcfg-upgrade-send: the upgrade exchange of devcfg without its dialog, on the PC's real
// interfaces, for end-to-end tests and the benchmark. Prints the transfer time and ends
// with status 0 on success.
#include "UpgradeExchange.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

namespace {

int failWith(const QString& text) {
    std::fprintf(stderr, "devcfg-upgrade-send: %s\n", qPrintable(text));
    // Status 2 stands for a bad key argument; an upgrade that fails or is refused ends with 1.
    return 2;
}

// A search reply whose flags say the module takes enciphered images.
QByteArray encipheringModuleRecord() {
    // Long enough for DecideCipherOff, with bytes 17 and 18 zero, so the cipher stays on. The zero
    // MAC does not matter, because the record is passed as the selected one and not looked up.
    return QByteArray(36, '\0');
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Firmware upgrade of one module"));
    parser.addHelpOption();
    const QCommandLineOption ipOption(QStringLiteral("ip"), QStringLiteral("module address"),
                                      QStringLiteral("address"));
    const QCommandLineOption macOption(QStringLiteral("mac"), QStringLiteral("module MAC"),
                                       QStringLiteral("hex pairs"));
    const QCommandLineOption imageOption(QStringLiteral("image"), QStringLiteral("image file"),
                                         QStringLiteral("path"));
    const QCommandLineOption keyOption(
        QStringLiteral("key"), QStringLiteral("image key, 32 hexadecimal digits"),
        QStringLiteral("hex"), QString::fromLatin1(devcfg::DefaultImageKeyText));
    const QCommandLineOption plainOption(QStringLiteral("plain"),
                                         QStringLiteral("send the image unenciphered"));
    parser.addOptions({ipOption, macOption, imageOption, keyOption, plainOption});
    // Handles --help and unknown options by ending the program itself.
    parser.process(app);

    const std::optional<devcfg::PC1Key> key = devcfg::ImageKeyFromText(parser.value(keyOption));
    if (!key)
        return failWith(QStringLiteral("--key needs 32 hexadecimal digits"));
    const QString imagePath = parser.value(imageOption);
    // Declared before the exchange, which keeps a reference to it and so must be destroyed first.
    const std::unique_ptr<platform::UdpNetwork> network = platform::createRealUdpNetwork();
    devcfg::UpgradeExchange exchange(*network);
    exchange.setImageKey(*key);

    QElapsedTimer clock;
    QObject::connect(&exchange, &devcfg::UpgradeExchange::message, &app,
                     [&](devcfg::UpgradeMessage message, const QString& detail) {
                         // Progress comes with every block; printing it would flood standard error
                         // and add to the measured time.
                         if (message == devcfg::UpgradeMessage::Progress)
                             return;
                         std::fprintf(stderr, "devcfg-upgrade-send: %s %s\n",
                                      devcfg::UpgradeMessageKey(message), qPrintable(detail));
                     });
    QObject::connect(&exchange, &devcfg::UpgradeExchange::runningChanged, &app, [&](bool running) {
        if (running)
            return;
        // The state is already final when this signal arrives, so it tells success from the other
        // endings.
        const bool succeeded = exchange.state() == devcfg::UpgradeState::Succeeded;
        if (succeeded) {
            const qint64 blocks = devcfg::ImageBlockCount(QFileInfo(imagePath).size());
            std::printf("upgrade: %lld blocks in %.3f ms\n", static_cast<long long>(blocks),
                        double(clock.nsecsElapsed()) / 1e6);
        }
        // Has no effect before app.exec() runs; a failure inside start() is caught by the
        // isRunning test below.
        app.exit(succeeded ? 0 : 1);
    });

    // Started ahead of start(), so the printed time includes the checks and the wait for the
    // module to boot, not just the data blocks.
    clock.start();
    // An option left out gives an empty text, which the exchange refuses. The device list is
    // empty, so the selected record alone decides on the cipher, and no record means a plain
    // image.
    exchange.start(
        {parser.value(ipOption),
         parser.value(macOption),
         imagePath,
         parser.isSet(plainOption) ? std::nullopt : std::optional(encipheringModuleRecord()),
         {}});
    // A refused job never emits runningChanged, so entering the event loop would wait for ever.
    if (!exchange.isRunning())
        return 1;
    return app.exec();
}
