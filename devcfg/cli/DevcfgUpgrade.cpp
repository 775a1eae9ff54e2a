// devcfg upgrade: the window's firmware upgrade (the same exchange), one module after
// another, each module's address from a search or --ip, and a summary at the end.
#include "CliSession.h"

#include "UpgradeExchange.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

namespace devcfg {
namespace {

QString messageText(UpgradeMessage message, const QString& detail) {
    switch (message) {
    case UpgradeMessage::NoClient:
        return QStringLiteral("no address or MAC for the module");
    case UpgradeMessage::NoFileName:
        return QStringLiteral("no image file named");
    case UpgradeMessage::NoSameNetwork:
        return QStringLiteral("the module is not on a network of this PC: put both on the same "
                              "subnet");
    case UpgradeMessage::NoLocalAddress:
        return QStringLiteral("this PC has no IPv4 address");
    case UpgradeMessage::ImageTooLarge:
        return QStringLiteral("the image is too large (at most %1 bytes)").arg(MaxImageSize);
    case UpgradeMessage::ImageNotRegular:
        return QStringLiteral("%1: not a regular file; give the path of the firmware image")
            .arg(detail);
    case UpgradeMessage::ImageUnreadable:
        return QStringLiteral("the image cannot be read: ") + detail;
    case UpgradeMessage::Failed:
        return QStringLiteral("upgrade failed: ") + detail;
    case UpgradeMessage::TimeOut:
        return QStringLiteral("upgrade timed out: the boot loader stopped answering");
    default:
        return {};
    }
}

// What is wrong with the image file, said before any search or wake-up goes out; empty
// when it can be sent.
QString imageProblem(const QString& path) {
    const QFileInfo image(path);
    if (!image.exists())
        return QStringLiteral("%1: no such file; give the path of the firmware image").arg(path);
    if (!image.isFile())
        return QStringLiteral("%1: not a regular file; give the path of the firmware image")
            .arg(path);
    if (image.size() > MaxImageSize)
        return QStringLiteral("%1: %2 bytes, more than an upgrade carries (at most %3 bytes)")
            .arg(path)
            .arg(image.size())
            .arg(MaxImageSize);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1: cannot be read (%2)").arg(path, file.errorString());
    return {};
}

// One upgrade run to its end; empty on success, else what failed.
QString upgradeOne(UpgradeExchange& exchange, const UpgradeJob& job,
                   platform::BatchReport& report) {
    QString failure;
    QEventLoop loop;
    const auto onMessage =
        QObject::connect(&exchange, &UpgradeExchange::message, &loop,
                         [&](UpgradeMessage message, const QString& detail) {
                             if (const QString text = messageText(message, detail); !text.isEmpty())
                                 failure = text;
                         });
    QObject::connect(&exchange, &UpgradeExchange::progressChanged, &loop,
                     [&](int percent) { report.setFraction(percent / 100.0); });
    QObject::connect(&exchange, &UpgradeExchange::runningChanged, &loop, [&](bool running) {
        if (!running)
            loop.quit();
    });
    exchange.start(job);
    if (exchange.isRunning())
        loop.exec();
    QObject::disconnect(onMessage);
    if (exchange.state() == UpgradeState::Succeeded)
        return {};
    return failure.isEmpty() ? QStringLiteral("upgrade did not start") : failure;
}

} // namespace

int runUpgrade(Session& session) {
    const platform::ParsedCommand& command = session.command;
    const QString ip = command.value(QStringLiteral("ip"));
    if (!command.isSet(QStringLiteral("image"))) {
        session.say(QStringLiteral("upgrade needs --image FILE (see `devcfg help upgrade`)"));
        return platform::ExitUsage;
    }
    if (!ip.isEmpty() && (command.positional.size() != 1 || platform::Ipv4Address(ip).isNull())) {
        session.say(QStringLiteral("--ip takes one IPv4 address, for one module"));
        return platform::ExitUsage;
    }
    if (const QString problem = imageProblem(command.value(QStringLiteral("image")));
        !problem.isEmpty()) {
        session.say(problem + QStringLiteral("; nothing was sent"));
        return platform::ExitFailure;
    }
    int exitCode = platform::ExitUsage;
    std::optional<QList<Target>> targets = resolveTargets(session, command.positional, &exitCode);
    if (!targets)
        return exitCode;
    // The search replies also say whether each module takes an enciphered image.
    findTargets(session, *targets);
    QList<QByteArray> records;
    for (const Target& target : *targets) {
        if (target.row)
            records.append(target.row->record);
    }
    UpgradeExchange exchange(session.network);
    if (const std::optional<PC1Key> key = ImageKeyFromText(session.settings.ImageKey))
        exchange.setImageKey(*key);
    platform::BatchReport report =
        macBatchReport(session, QStringLiteral("upgrade"), int(targets->size()));
    for (const Target& target : *targets) {
        if (ip.isEmpty() && !target.row) {
            report.failed(target.macText(),
                          QStringLiteral("did not answer the search; give its address "
                                         "with --ip"));
            continue;
        }
        const UpgradeJob job{
            ip.isEmpty() ? target.row->ip : ip, platform::macSpacedText(target.mac),
            command.value(QStringLiteral("image")),
            target.row ? std::optional(target.row->record) : std::nullopt, records};
        if (const QString failure = upgradeOne(exchange, job, report); failure.isEmpty())
            report.succeeded(target.macText(), {{QStringLiteral("ip"), job.targetIP}},
                             QStringLiteral("upgraded"));
        else
            report.failed(target.macText(), failure);
    }
    return report.finish();
}

} // namespace devcfg
