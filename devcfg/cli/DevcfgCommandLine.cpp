// devcfg's command words: their descriptions, the session every command starts from,
// the modules a command acts on and the per-module report of a batch.
#include "CliSession.h"

#include "CliTexts.h"
#include "Credentials.h"
#include "DevcfgTexts.h"
#include "untPublic.h"

#include <QCoreApplication>

namespace devcfg {
namespace {

constexpr int SearchTimeoutMs = 2000;

using platform::CommandDefinition;
using platform::OptionDefinition;

QList<CommandDefinition> commandDefinitions() {
    const QString macs = QStringLiteral("MAC...");
    const OptionDefinition withPassword{
        QStringLiteral("with-password"), {}, texts::WithPasswordOption.text()};
    return {
        {QStringLiteral("search"),
         QStringLiteral("[--read] [--expect N]"),
         texts::SearchSummary.text(),
         QStringLiteral("devcfg search --json"),
         {{QStringLiteral("read"), {}, texts::SearchReadOption.text()},
          {QStringLiteral("expect"), QStringLiteral("N"), texts::SearchExpectOption.text()}},
         0,
         0},
        {QStringLiteral("read"),
         QStringLiteral("MAC [--temporary] [--out FILE] [--with-password]"),
         texts::ReadSummary.text(),
         QStringLiteral("devcfg read 00:1B:2C:3D:4E:01 --out unit.ini"),
         {{QStringLiteral("temporary"), {}, texts::ReadTemporaryOption.text()},
          {QStringLiteral("out"), QStringLiteral("FILE"), texts::ReadOutOption.text()},
          withPassword},
         1,
         1},
        {QStringLiteral("write"),
         QStringLiteral("MAC... --in FILE [--exact] [--table CSV] [--with-password]"),
         texts::WriteSummary.text(),
         QStringLiteral("devcfg write 00:1B:2C:3D:4E:01 00:1B:2C:3D:4E:02 --in base.ini "
                        "--table units.csv"),
         {{QStringLiteral("in"), QStringLiteral("FILE"), texts::WriteInOption.text()},
          {QStringLiteral("exact"), {}, texts::WriteExactOption.text()},
          {QStringLiteral("table"), QStringLiteral("CSV"), texts::WriteTableOption.text()},
          withPassword},
         0,
         -1},
        {QStringLiteral("save"),
         macs,
         texts::SaveSummary.text().arg(texts::SaveButton.text()),
         QStringLiteral("devcfg save 00:1B:2C:3D:4E:01"),
         {},
         1,
         -1},
        {QStringLiteral("reset"),
         macs,
         texts::ResetSummary.text().arg(texts::ResetButton.text()),
         QStringLiteral("devcfg reset all --yes"),
         {},
         1,
         -1},
        {QStringLiteral("default"),
         macs,
         texts::DefaultSummary.text().arg(texts::DefaultButton.text()),
         QStringLiteral("devcfg default 00:1B:2C:3D:4E:01"),
         {},
         1,
         -1},
        {QStringLiteral("upgrade"),
         QStringLiteral("MAC... --image FILE [--ip ADDRESS]"),
         texts::UpgradeSummary.text(),
         QStringLiteral("devcfg upgrade 00:1B:2C:3D:4E:01 00:1B:2C:3D:4E:02 --image fw.bin"),
         {{QStringLiteral("image"), QStringLiteral("FILE"), texts::UpgradeImageOption.text()},
          {QStringLiteral("ip"), QStringLiteral("ADDRESS"), texts::UpgradeIpOption.text()}},
         1,
         -1},
        {QStringLiteral("help"),
         QStringLiteral("[COMMAND]"),
         platform::texts::HelpCommandSummary.text(),
         QStringLiteral("devcfg help write"),
         {},
         0,
         1},
    };
}

platform::CommonOptions commonOptions(const QString& word) {
    return {word == QLatin1String("search") ? SearchTimeoutMs : OvertimeMs, true,
            QStringLiteral("DEVCFG_PASSWORD")};
}

// The interface, the login and the search port's socket; false after saying what failed.
bool prepare(Session& session, int* exitCode) {
    const platform::ParsedCommand& command = session.command;
    const QString interfaceName =
        command.interfaceName.isEmpty() ? session.settings.Interface : command.interfaceName;
    if (!interfaceName.isEmpty()) {
        const std::optional<platform::LocalInterface> via =
            session.network.interfaceNamed(interfaceName);
        if (!via || via->broadcast.isNull()) {
            QStringList names;
            for (const platform::LocalInterface& local : session.network.interfaces())
                names << local.name;
            const QString problem =
                platform::texts::NoBroadcast.text().arg(interfaceName) +
                texts::InterfaceAccepted.text().arg(names.join(QStringLiteral(", ")));
            // A name from the settings file is no usage error of this command line.
            if (command.interfaceName.isEmpty()) {
                session.say(problem);
                *exitCode = platform::ExitFailure;
            } else {
                *exitCode = session.usageError(problem);
            }
            return false;
        }
        session.network.setBroadcastInterface(via);
    }
    QString error;
    const std::optional<QString> password = platform::resolvePassword(
        {command.passwordFile, "DEVCFG_PASSWORD", [&] { return session.settings.Password; }},
        &error);
    if (!password) {
        session.say(error);
        *exitCode = platform::ExitFailure;
        return false;
    }
    const QString user = command.user.isEmpty() ? session.settings.UserName : command.user;
    session.client = std::make_unique<DeviceClient>(
        session.network, quint16(session.settings.SearchPort), Login{user, *password});
    if (!session.client->open(&error)) {
        session.say(texts::SearchPortHeld.text().arg(error));
        *exitCode = platform::ExitFailure;
        return false;
    }
    return true;
}

int dispatch(Session& session, const QString& word) {
    if (word == QLatin1String("search"))
        return runSearch(session);
    if (word == QLatin1String("read"))
        return runRead(session);
    if (word == QLatin1String("write"))
        return runWrite(session);
    if (word == QLatin1String("save"))
        return runSimpleCommand(session, cmdSaveConfig, texts::Saved.text());
    if (word == QLatin1String("reset"))
        return runSimpleCommand(session, cmdReset, texts::WasReset.text());
    if (word == QLatin1String("default"))
        return runSimpleCommand(session, cmdLoadDefault, texts::DefaultsLoaded.text());
    return runUpgrade(session);
}

} // namespace

void Session::say(const QString& line) const {
    platform::printError(QString::fromLatin1(ProgramName), line);
}

int Session::usageError(const QString& message) const {
    return platform::usageError(QString::fromLatin1(ProgramName), word, message);
}

bool isCommandWord(const QString& word) {
    return platform::findCommand(commandDefinitions(), word) != nullptr;
}

int runCommandLine(const QStringList& arguments, platform::UdpNetwork* network,
                   const QString& programDir) {
    platform::CommandLine line = platform::parseCommandLine(
        {QString::fromLatin1(ProgramName), commandDefinitions, commonOptions}, arguments);
    if (line.exitCode)
        return *line.exitCode;
    std::unique_ptr<platform::UdpNetwork> realNetwork;
    if (!network) {
        realNetwork = platform::createRealUdpNetwork();
        network = realNetwork.get();
    }
    Session session{line.word, std::move(line.command), {}, *network, nullptr};
    LoadSystemSettings(session.settings, programDir);
    int exitCode = platform::ExitFailure;
    if (!prepare(session, &exitCode))
        return exitCode;
    return dispatch(session, line.word);
}

std::optional<QList<Target>> resolveTargets(Session& session, const QStringList& arguments,
                                            int* exitCode) {
    QList<Target> targets;
    if (arguments.size() == 1 &&
        arguments.first().compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
        if (!session.command.yes && !platform::stderrIsTerminal()) {
            *exitCode = session.usageError(texts::AllNeedsYes.text());
            return std::nullopt;
        }
        const QList<SearchRow> rows = session.client->search(SearchTimeoutMs);
        for (const SearchRow& row : rows)
            targets.append({*platform::parseMacArgument(row.mac), row});
        if (targets.isEmpty()) {
            session.say(texts::NoModuleAnsweredSearch.text());
            *exitCode = platform::ExitFailure;
            return std::nullopt;
        }
        if (!session.command.yes &&
            !platform::confirmOnTerminal(texts::ConfirmAll.text().arg(targets.size()))) {
            session.say(platform::texts::NothingDone.text());
            *exitCode = platform::ExitFailure;
            return std::nullopt;
        }
        return targets;
    }
    for (const QString& argument : arguments) {
        const std::optional<platform::MacBytes> mac = platform::parseMacArgument(argument);
        if (!mac) {
            *exitCode = session.usageError(
                texts::NotMacOrAll.text().arg(argument, platform::texts::MacForms.text()));
            return std::nullopt;
        }
        targets.append({*mac, std::nullopt});
    }
    return targets;
}

void findTargets(Session& session, QList<Target>& targets) {
    const auto missing = [&targets](const QList<SearchRow>& rows) {
        return std::count_if(targets.begin(), targets.end(), [&rows](const Target& target) {
            const QString mac = platform::macSpacedText(target.mac);
            return std::none_of(rows.begin(), rows.end(),
                                [&mac](const SearchRow& row) { return row.mac == mac; });
        });
    };
    const QList<SearchRow> rows =
        session.client->search(session.command.timeoutMs,
                               [&](const QList<SearchRow>& found) { return missing(found) == 0; });
    for (Target& target : targets) {
        const QString mac = platform::macSpacedText(target.mac);
        for (const SearchRow& row : rows) {
            if (row.mac == mac)
                target.row = row;
        }
    }
}

platform::BatchReport macBatchReport(const Session& session, const QString& label, int total) {
    return platform::BatchReport(
        {QString::fromLatin1(ProgramName), QStringLiteral("mac"), texts::ColumnMac.text(), label},
        total, session.command.json);
}

} // namespace devcfg
