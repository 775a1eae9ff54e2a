// devcfg's command words: their descriptions, the session every command starts from,
// the modules a command acts on and the per-module report of a batch.
#include "CliSession.h"

#include "Credentials.h"
#include "untPublic.h"

#include <QCoreApplication>

namespace devcfg {
namespace {

constexpr int SearchTimeoutMs = 2000;

using platform::CommandDefinition;
using platform::OptionDefinition;

const OptionDefinition WithPassword{
    QStringLiteral("with-password"),
    {},
    QStringLiteral("include (read) or apply (write) the module's own "
                   "login password")};

QList<CommandDefinition> commandDefinitions() {
    const QString macs = QStringLiteral("MAC...");
    return {
        {QStringLiteral("search"),
         QStringLiteral("[--read] [--expect N]"),
         QStringLiteral("List the modules that answer a search: IP, name, MAC, version."),
         QStringLiteral("devcfg search --json"),
         {{QStringLiteral("read"), {}, QStringLiteral("also read each module for its port count")},
          {QStringLiteral("expect"), QStringLiteral("N"),
           QStringLiteral("stop waiting once N modules have answered")}},
         0,
         0},
        {QStringLiteral("read"),
         QStringLiteral("MAC [--temporary] [--out FILE] [--with-password]"),
         QStringLiteral("Read a module's stored (or temporary) configuration as a configuration "
                        "file."),
         QStringLiteral("devcfg read 00:1B:2C:3D:4E:01 --out unit.ini"),
         {{QStringLiteral("temporary"), {}, QStringLiteral("read the temporary configuration")},
          {QStringLiteral("out"), QStringLiteral("FILE"),
           QStringLiteral("write the file here (default: stdout)")},
          WithPassword},
         1,
         1},
        {QStringLiteral("write"),
         QStringLiteral("MAC... --in FILE [--exact] [--table CSV] [--with-password]"),
         QStringLiteral("Apply a configuration file: read each module, change the fields the "
                        "file names, send the records that changed."),
         QStringLiteral("devcfg write 00:1B:2C:3D:4E:01 00:1B:2C:3D:4E:02 --in base.ini "
                        "--table units.csv"),
         {{QStringLiteral("in"), QStringLiteral("FILE"), QStringLiteral("the configuration file")},
          {QStringLiteral("exact"),
           {},
           QStringLiteral("restore the file's [raw] image byte for byte (a replacement unit)")},
          {QStringLiteral("table"), QStringLiteral("CSV"),
           QStringLiteral("per-unit values: a mac column, then keys such as static_ip")},
          WithPassword},
         0,
         -1},
        {QStringLiteral("save"),
         macs,
         QStringLiteral("Make modules store their configuration "
                        "(Save Config)."),
         QStringLiteral("devcfg save 00:1B:2C:3D:4E:01"),
         {},
         1,
         -1},
        {QStringLiteral("reset"),
         macs,
         QStringLiteral("Restart modules (Device Reset)."),
         QStringLiteral("devcfg reset all --yes"),
         {},
         1,
         -1},
        {QStringLiteral("default"),
         macs,
         QStringLiteral("Load the factory configuration into modules (Default Config)."),
         QStringLiteral("devcfg default 00:1B:2C:3D:4E:01"),
         {},
         1,
         -1},
        {QStringLiteral("upgrade"),
         QStringLiteral("MAC... --image FILE [--ip ADDRESS]"),
         QStringLiteral("Upgrade the firmware of modules one after another."),
         QStringLiteral("devcfg upgrade 00:1B:2C:3D:4E:01 00:1B:2C:3D:4E:02 --image fw.bin"),
         {{QStringLiteral("image"), QStringLiteral("FILE"), QStringLiteral("the firmware image")},
          {QStringLiteral("ip"), QStringLiteral("ADDRESS"),
           QStringLiteral("the module's address, instead of a search (one module only)")}},
         1,
         -1},
        {QStringLiteral("help"),
         QStringLiteral("[COMMAND]"),
         QStringLiteral("Describe a command."),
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
            session.say(QStringLiteral("interface %1 has no IPv4 broadcast address; accepted: %2")
                            .arg(interfaceName, names.join(QStringLiteral(", "))));
            *exitCode =
                command.interfaceName.isEmpty() ? platform::ExitFailure : platform::ExitUsage;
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
        session.say(QStringLiteral("the search port: %1; close the devcfg window or other "
                                   "program that holds it, or choose another port")
                        .arg(error));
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
        return runSimpleCommand(session, cmdSaveConfig, QStringLiteral("saved"));
    if (word == QLatin1String("reset"))
        return runSimpleCommand(session, cmdReset, QStringLiteral("reset"));
    if (word == QLatin1String("default"))
        return runSimpleCommand(session, cmdLoadDefault, QStringLiteral("defaults loaded"));
    return runUpgrade(session);
}

} // namespace

void Session::say(const QString& line) const {
    platform::printError(QString::fromLatin1(ProgramName), line);
}

bool isCommandWord(const QString& word) {
    return platform::findCommand(commandDefinitions(), word) != nullptr;
}

int runCommandLine(const QStringList& arguments, platform::UdpNetwork* network,
                   const QString& programDir) {
    platform::CommandLine line = platform::parseCommandLine(
        {QString::fromLatin1(ProgramName), commandDefinitions(), commonOptions}, arguments);
    if (line.exitCode)
        return *line.exitCode;
    std::unique_ptr<platform::UdpNetwork> realNetwork;
    if (!network) {
        realNetwork = platform::createRealUdpNetwork();
        network = realNetwork.get();
    }
    Session session{std::move(line.command), {}, *network, nullptr};
    LoadSystemSettings(session.settings, programDir);
    int exitCode = platform::ExitFailure;
    if (!prepare(session, &exitCode))
        return exitCode;
    return dispatch(session, line.word);
}

std::optional<QList<Target>> resolveTargets(Session& session, const QStringList& arguments,
                                            int* exitCode) {
    *exitCode = platform::ExitUsage;
    QList<Target> targets;
    if (arguments.size() == 1 &&
        arguments.first().compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
        if (!session.command.yes && !platform::stderrIsTerminal()) {
            session.say(QStringLiteral("`all` acts on every module found: add --yes when no "
                                       "terminal can ask"));
            return std::nullopt;
        }
        const QList<SearchRow> rows = session.client->search(SearchTimeoutMs);
        for (const SearchRow& row : rows)
            targets.append({*platform::parseMacArgument(row.mac), row});
        if (targets.isEmpty()) {
            session.say(QStringLiteral("no module answered the search"));
            *exitCode = platform::ExitFailure;
            return std::nullopt;
        }
        if (!session.command.yes &&
            !platform::confirmOnTerminal(
                QStringLiteral("Act on all %1 modules found?").arg(targets.size()))) {
            session.say(QStringLiteral("nothing done"));
            *exitCode = platform::ExitFailure;
            return std::nullopt;
        }
        return targets;
    }
    for (const QString& argument : arguments) {
        const std::optional<platform::MacBytes> mac = platform::parseMacArgument(argument);
        if (!mac) {
            session.say(QStringLiteral("\"%1\" is not a MAC address; accepted: %2 or all")
                            .arg(argument, QLatin1String(platform::MacForms)));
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
    return platform::BatchReport({QString::fromLatin1(ProgramName), QStringLiteral("mac"), label},
                                 total, session.command.json);
}

} // namespace devcfg
