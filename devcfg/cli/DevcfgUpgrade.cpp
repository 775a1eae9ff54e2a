// devcfg upgrade: the window's firmware upgrade (the same exchange), one module after
// another, each module's address from a search or --ip, and a summary at the end.
#include "CliSession.h"

#include "CliTexts.h"
#include "DevcfgTexts.h"
#include "UpgradeExchange.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

namespace devcfg {
namespace {

using platform::Bilingual;

Bilingual messageText(UpgradeMessage message, const QString& detail) {
    switch (message) {
    case UpgradeMessage::NoClient:
        return texts::UpgradeNoClient;
    case UpgradeMessage::NoFileName:
        return texts::UpgradeNoFile;
    case UpgradeMessage::NoSameNetwork:
        return texts::UpgradeNoSameNetwork;
    case UpgradeMessage::NoLocalAddress:
        return texts::UpgradeNoLocalAddress;
    case UpgradeMessage::ImageTooLarge:
        return Bilingual(texts::UpgradeImageTooLarge).arg(MaxImageSize);
    case UpgradeMessage::ImageNotRegular:
        return Bilingual(texts::ImageNotRegular).arg(detail);
    case UpgradeMessage::ImageUnreadable:
        return Bilingual(texts::UpgradeImageUnreadable) + Bilingual::same(detail);
    case UpgradeMessage::Failed:
        return Bilingual(texts::UpgradeFailed) + Bilingual::same(detail);
    case UpgradeMessage::TimeOut:
        return texts::UpgradeTimedOut;
    default:
        return {};
    }
}

// What is wrong with the image file, said before any search or wake-up goes out; empty
// when it can be sent.
QString imageProblem(const QString& path) {
    const QFileInfo image(path);
    if (!image.exists())
        return texts::ImageMissing.text().arg(path);
    if (!image.isFile())
        return texts::ImageNotRegular.text().arg(path);
    if (image.size() > MaxImageSize)
        return texts::ImageTooLarge.text().arg(path).arg(image.size()).arg(MaxImageSize);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return texts::ImageUnreadable.text().arg(path, file.errorString());
    return {};
}

// One upgrade run to its end; empty on success, else what failed.
Bilingual upgradeOne(UpgradeExchange& exchange, const UpgradeJob& job,
                     platform::BatchReport& report) {
    Bilingual failure;
    QEventLoop loop;
    const auto onMessage = QObject::connect(
        &exchange, &UpgradeExchange::message, &loop,
        [&](UpgradeMessage message, const QString& detail) {
            if (const Bilingual text = messageText(message, detail); !text.isEmpty())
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
    return failure.isEmpty() ? Bilingual(texts::UpgradeNotStarted) : failure;
}

} // namespace

int runUpgrade(Session& session) {
    const platform::ParsedCommand& command = session.command;
    const QString ip = command.value(QStringLiteral("ip"));
    if (!command.isSet(QStringLiteral("image")))
        return session.usageError(platform::texts::NeedsArgument.text().arg(
            QStringLiteral("upgrade"), QStringLiteral("--image FILE")));
    if (!ip.isEmpty() && (command.positional.size() != 1 || platform::Ipv4Address(ip).isNull()))
        return session.usageError(texts::IpForOne.text());
    if (const QString problem = imageProblem(command.value(QStringLiteral("image")));
        !problem.isEmpty()) {
        session.say(problem + platform::texts::NothingSent.text());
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
        macBatchReport(session, texts::UpgradeLabel.text(), int(targets->size()));
    for (const Target& target : *targets) {
        if (ip.isEmpty() && !target.row) {
            report.failed(target.macText(), texts::NotInSearch);
            continue;
        }
        const UpgradeJob job{
            ip.isEmpty() ? target.row->ip : ip, platform::macSpacedText(target.mac),
            command.value(QStringLiteral("image")),
            target.row ? std::optional(target.row->record) : std::nullopt, records};
        if (const Bilingual failure = upgradeOne(exchange, job, report); failure.isEmpty())
            report.succeeded(target.macText(), {{QStringLiteral("ip"), job.targetIP}},
                             texts::Upgraded.text());
        else
            report.failed(target.macText(), failure);
    }
    return report.finish();
}

} // namespace devcfg
