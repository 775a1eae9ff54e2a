#include "ModsetupCommands.h"

#include "BatchReport.h"
#include "CliTexts.h"
#include "CommandWords.h"
#include "ConsoleOutput.h"
#include "Credentials.h"
#include "LanExchange.h"
#include "MacArgument.h"
#include "ModsetupTexts.h"
#include "ModuleFile.h"
#include "SafeFile.h"
#include "SerialExchange.h"
#include "SerialPort.h"
#include "UdpSocket.h"
#include "vbini.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QTimer>

namespace modsetup {
namespace {

constexpr char Program[] = "modsetup";
constexpr int SerialPollMs = 20;

using platform::CommandDefinition;

QList<CommandDefinition> commandDefinitions() {
    const platform::OptionDefinition lan{QStringLiteral("lan"), QStringLiteral("MAC"),
                                         texts::LanOption.text()};
    const platform::OptionDefinition com{QStringLiteral("com"), QStringLiteral("N"),
                                         texts::ComOption.text()};
    const platform::OptionDefinition device{QStringLiteral("device"), QStringLiteral("PATH"),
                                            texts::DeviceOption.text()};
    return {
        {QStringLiteral("search"),
         QString(),
         texts::SearchSummary.text(),
         QStringLiteral("modsetup search --json"),
         {},
         0,
         0},
        {QStringLiteral("read"),
         QStringLiteral("(--lan MAC | --com N | --device PATH) [--out FILE]"),
         texts::ReadSummary.text(),
         QStringLiteral("modsetup read --lan 00D01A2B3C4D --out unit.ini"),
         {lan,
          com,
          device,
          {QStringLiteral("out"), QStringLiteral("FILE"), texts::OutOption.text()}},
         0,
         0},
        {QStringLiteral("write"),
         QStringLiteral("(--lan MAC... | --com N | --device PATH) --in FILE"),
         texts::WriteSummary.text(),
         QStringLiteral("modsetup write --lan 00D01A2B3C4D --lan 00D01A2B3C4E --in base.ini"),
         {lan,
          com,
          device,
          {QStringLiteral("in"), QStringLiteral("FILE"),
           platform::texts::ConfigurationFile.text()}},
         0,
         0},
        {QStringLiteral("reset-all"),
         QStringLiteral("[--new-password-file FILE] [--yes]"),
         texts::ResetAllSummary.text(),
         QStringLiteral("modsetup reset-all --json"),
         {{QStringLiteral("new-password-file"), QStringLiteral("FILE"),
           texts::NewPasswordOption.text()},
          {QStringLiteral("yes"), {}, texts::ResetAllYesOption.text()}},
         0,
         0},
        {QStringLiteral("version"),
         QStringLiteral("(--com N | --device PATH)"),
         texts::VersionSummary.text(),
         QStringLiteral("modsetup version --com 1"),
         {com, device},
         0,
         0},
        {QStringLiteral("help"),
         QStringLiteral("[COMMAND]"),
         platform::texts::HelpCommandSummary.text(),
         QStringLiteral("modsetup help write"),
         {},
         0,
         1},
    };
}

platform::CommonOptions commonOptions() {
    return {ReplyWindowMs, false, QStringLiteral("MODSETUP_PASSWORD"), false};
}

void say(const QString& line) {
    platform::printError(QString::fromLatin1(Program), line);
}

int usage(const QString& word, const QString& message) {
    return platform::usageError(QString::fromLatin1(Program), word, message);
}

// Runs the event loop for ms, or until stop() returns true (asked every poll); a batch's
// bar shows how much of the wait has passed.
void waitFor(int ms, const std::function<bool()>& stop = {},
             platform::BatchReport* report = nullptr) {
    QEventLoop loop;
    QTimer end;
    end.setSingleShot(true);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer poll;
    QElapsedTimer elapsed;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (report)
            report->setFraction(double(elapsed.elapsed()) / ms);
        if (stop && stop())
            loop.quit();
    });
    elapsed.start();
    end.start(ms);
    poll.start(SerialPollMs);
    loop.exec();
}

struct Found {
    QString row; // "192.168.0.7 : 00D01A2B3C4D"
    RowAddress address;
    std::optional<ConfigRecord> record;
    QString version;
};

QString macText(const MacAddress& mac) {
    return platform::macColonText(mac);
}

ParameterArea areaOf(const ConfigRecord& record) {
    ParameterArea area;
    showcfg(frameOfRecord(record), false, area);
    return area;
}

struct Session {
    QString word;
    platform::ParsedCommand command;
    platform::UdpNetwork& network;
    platform::SerialPort& serialPort;
    QString programDir;
    LangTable lang;
    LoadedSettings saved;
    QString password;
};

QList<Found> search(Session& session, const QList<MacAddress>& wanted = {}) {
    LanExchange exchange(session.network, session.lang,
                         QDir(session.programDir).filePath(QStringLiteral("log.txt")));
    exchange.setAutoRead(false);
    QList<Found> found;
    QString version;
    QObject::connect(&exchange, &LanExchange::versionShown,
                     [&version](const QString& text) { version = text; });
    QObject::connect(&exchange, &LanExchange::rowListed, [&](const QString& row) {
        if (const auto address = parseRowText(row))
            found.append({row, *address, exchange.recordOfListRow(int(found.size()) + 1), version});
        version.clear();
    });
    QString failure;
    QObject::connect(&exchange, &LanExchange::messageBoxRequested,
                     [&failure](const QString& text) { failure = text; });
    exchange.search();
    const auto allFound = [&] {
        return !wanted.isEmpty() &&
               std::all_of(wanted.begin(), wanted.end(), [&](const MacAddress& mac) {
                   return std::any_of(found.begin(), found.end(),
                                      [&mac](const Found& f) { return f.address.mac == mac; });
               });
    };
    if (failure.isEmpty())
        waitFor(session.command.timeoutMs, allFound);
    else
        say(failure);
    return found;
}

// --lan MACs; nullopt after saying why.
std::optional<QList<MacAddress>> lanTargets(const Session& session) {
    QList<MacAddress> macs;
    for (const QString& text : session.command.values(QStringLiteral("lan"))) {
        const auto mac = platform::parseMacArgument(text);
        if (!mac) {
            usage(session.word,
                  platform::texts::NotMac.text().arg(text, platform::texts::MacForms.text()));
            return std::nullopt;
        }
        macs.append(*mac);
    }
    return macs;
}

// Where a serial command goes: the COM pattern and the port text the exchange takes.
struct SerialTarget {
    QString pattern;
    QString portText;
    bool deviceNamed = false; // --device: the pattern is the device itself
};

std::optional<SerialTarget> serialTarget(const Session& session) {
    const platform::ParsedCommand& command = session.command;
    if (command.isSet(QStringLiteral("device")))
        return SerialTarget{command.value(QStringLiteral("device")), QStringLiteral("1"), true};
    bool ok = false;
    const int com = command.value(QStringLiteral("com")).toInt(&ok);
    if (!ok || com < 1) {
        usage(session.word, texts::ComNumber.text().arg(command.value(QStringLiteral("com"))));
        return std::nullopt;
    }
    return SerialTarget{session.saved.comDevice, QString::number(com)};
}

// One serial command to its end: the log lines that say what came of it (the lines of a
// failure to send, or what followed the sending).
template <typename Start>
QStringList runSerial(const SerialTarget& target, SerialExchange& exchange, Start start) {
    QStringList lines;
    // Each command's first line (Replace) only says that it starts.
    QObject::connect(&exchange, &SerialExchange::logged,
                     [&lines](const QString& text, LogMode mode) {
                         if (mode == LogMode::Replace)
                             lines.clear();
                         else
                             lines << text.trimmed();
                     });
    exchange.setDeviceNamedDirectly(target.deviceNamed);
    start(target.portText);
    const qsizetype sent = exchange.busy() ? lines.size() : 0;
    waitFor(AnswerTimeoutMs + 500, [&exchange] { return !exchange.busy(); });
    exchange.closePort();
    return lines.mid(sent);
}

// The exchange's lines are in the language of session.lang, English for JSON.
platform::Bilingual serialFailure(const QStringList& outcome) {
    return outcome.isEmpty() ? platform::Bilingual(platform::texts::NoAnswer)
                             : platform::Bilingual::same(outcome.join(QLatin1Char(' ')));
}

std::optional<ParameterArea> readSerial(Session& session, const SerialTarget& target,
                                        platform::Bilingual* failure) {
    SerialExchange exchange(session.serialPort, session.lang, target.pattern);
    std::optional<ParameterArea> area;
    QObject::connect(&exchange, &SerialExchange::recordReceived, [&area](const QByteArray& frame) {
        ParameterArea read;
        if (showcfg(frame, false, read))
            area = read;
    });
    const QStringList lines =
        runSerial(target, exchange, [&](const QString& port) { exchange.readConfig(port); });
    if (!area)
        *failure = serialFailure(lines);
    return area;
}

bool writeFile(const QString& path, const QString& text) {
    const auto failure = platform::replaceFile(path, text.toUtf8());
    if (!failure)
        return true;
    say(platform::texts::FileNotWritten.text().arg(path, failure->reason));
    return false;
}

// Exactly one of --lan, --com and --device.
QString addressProblem(const platform::ParsedCommand& command, bool lanAllowed) {
    // Where --lan is no option of the command, asking the parser for it only warns.
    const bool lan = lanAllowed && command.isSet(QStringLiteral("lan"));
    const int given = int(lan) + int(command.isSet(QStringLiteral("com"))) +
                      int(command.isSet(QStringLiteral("device")));
    if (given == 1)
        return {};
    return lanAllowed ? texts::OneOfThree.text() : texts::OneOfTwo.text();
}

int runSearch(Session& session) {
    const QList<Found> found = search(session);
    QJsonArray modules;
    QList<QStringList> rows;
    for (const Found& module : found) {
        modules.append(QJsonObject{{QStringLiteral("ip"), module.address.ip},
                                   {QStringLiteral("mac"), macText(module.address.mac)},
                                   {QStringLiteral("version"), module.version}});
        rows.append({module.address.ip, macText(module.address.mac), module.version});
    }
    if (session.command.json)
        platform::printJson(
            {{QStringLiteral("modules"), modules}, {QStringLiteral("count"), modules.size()}});
    else if (!rows.isEmpty())
        platform::printTable(
            {texts::ColumnIp.text(), texts::ColumnMac.text(), texts::ColumnVersion.text()}, rows);
    if (!found.isEmpty())
        return platform::ExitSuccess;
    say(platform::noAnswerText(platform::texts::NoModuleAnswered, session.command.timeoutMs)
            .text());
    return platform::ExitFailure;
}

int runRead(Session& session) {
    const platform::ParsedCommand& command = session.command;
    QString mac, version;
    platform::Bilingual failure;
    std::optional<ParameterArea> area;
    if (command.isSet(QStringLiteral("lan"))) {
        const auto macs = lanTargets(session);
        if (!macs)
            return platform::ExitUsage;
        if (macs->size() != 1)
            return usage(QStringLiteral("read"), texts::ReadTakesOne.text());
        mac = macText(macs->first());
        for (const Found& module : search(session, *macs)) {
            if (module.address.mac == macs->first() && module.record) {
                area = areaOf(*module.record);
                version = module.version;
            }
        }
        failure = platform::noAnswerText(texts::NoAnswerToSearch, session.command.timeoutMs);
    } else if (const auto target = serialTarget(session)) {
        area = readSerial(session, *target, &failure);
    } else {
        return platform::ExitUsage;
    }
    if (!area) {
        say(texts::NotRead.text() + failure.text());
        return platform::ExitFailure;
    }
    const QString text = writeModuleFile(*area, mac, version);
    const QString out = command.value(QStringLiteral("out"));
    if (!out.isEmpty() && !writeFile(out, text))
        return platform::ExitFailure;
    if (command.json)
        platform::printJson(
            {{QStringLiteral("mac"), mac},
             {QStringLiteral("file"), out.isEmpty() ? QJsonValue() : QJsonValue(out)},
             {QStringLiteral("text"), text}});
    else if (out.isEmpty())
        platform::printText(text);
    return platform::ExitSuccess;
}

// The outcome of one module in a write, for the summary.
struct Outcome {
    QString module;
    platform::Bilingual error; // empty: done
};

// A batch's names: each module by its MAC or search row.
platform::BatchNames batchNames(const QString& label) {
    return {QString::fromLatin1(Program), QStringLiteral("module"), texts::ColumnModule.text(),
            label};
}

void record(platform::BatchReport& report, const Outcome& outcome, const QString& done) {
    if (outcome.error.isEmpty())
        report.succeeded(outcome.module, {}, done);
    else
        report.failed(outcome.module, outcome.error);
}

Outcome writeLanModule(Session& session, LanExchange& exchange, const QList<Found>& found,
                       const MacAddress& mac, const QList<ModuleSetting>& settings) {
    const auto module = std::find_if(found.begin(), found.end(),
                                     [&mac](const Found& f) { return f.address.mac == mac; });
    if (module == found.end() || !module->record)
        return {macText(mac),
                platform::noAnswerText(texts::NoAnswerToSearch, session.command.timeoutMs)};
    ParameterArea area = areaOf(*module->record);
    applyModuleSettings(area, settings);
    // The core's refusal, in English as the window's log has it.
    QString error;
    if (!makecfgbuf(area, &error))
        return {macText(mac), platform::Bilingual::same(error)};
    exchange.netSet(int(module - found.begin()) + 1, area, session.password);
    return {macText(mac), {}};
}

int writeLan(Session& session, const QList<MacAddress>& macs,
             const QList<ModuleSetting>& settings) {
    LanExchange exchange(session.network, session.lang,
                         QDir(session.programDir).filePath(QStringLiteral("log.txt")));
    exchange.setAutoRead(false);
    QList<Found> found;
    QObject::connect(&exchange, &LanExchange::rowListed, [&](const QString& row) {
        if (const auto address = parseRowText(row))
            found.append({row, *address, exchange.recordOfListRow(int(found.size()) + 1), {}});
    });
    platform::BatchReport report(batchNames(texts::WriteLabel.text()), int(macs.size()),
                                 session.command.json);
    exchange.search();
    const auto allFound = [&] {
        return std::all_of(macs.begin(), macs.end(), [&](const MacAddress& mac) {
            return std::any_of(found.begin(), found.end(),
                               [&mac](const Found& f) { return f.address.mac == mac; });
        });
    };
    waitFor(session.command.timeoutMs, allFound, &report);
    for (const MacAddress& mac : macs)
        record(report, writeLanModule(session, exchange, found, mac, settings), texts::Sent.text());
    waitFor(100); // the last datagram leaves before the socket closes
    return report.finish();
}

Outcome writeSerial(Session& session, const SerialTarget& target,
                    const QList<ModuleSetting>& settings) {
    // The item is a JSON value, the same in every language.
    const QString module = QStringLiteral("serial ") +
                           platform::comPortDevice(target.pattern, target.portText.toInt());
    platform::Bilingual failure;
    std::optional<ParameterArea> area = readSerial(session, target, &failure);
    if (!area)
        return {module, platform::Bilingual(platform::texts::Reading) + failure};
    applyModuleSettings(*area, settings);
    SerialExchange exchange(session.serialPort, session.lang, target.pattern);
    const QStringList lines = runSerial(
        target, exchange, [&](const QString& port) { exchange.writeConfig(port, *area); });
    const QString ack = session.lang.getlang(QStringLiteral("lang_receiveAck")).trimmed();
    if (lines.contains(ack))
        return {module, {}};
    return {module, serialFailure(lines)};
}

int runWrite(Session& session) {
    const platform::ParsedCommand& command = session.command;
    if (!command.isSet(QStringLiteral("in")))
        return usage(QStringLiteral("write"),
                     platform::texts::NeedsArgument.text().arg(QStringLiteral("write"),
                                                               QStringLiteral("--in FILE")));
    QString error;
    const auto settings = readModuleFile(command.value(QStringLiteral("in")), &error);
    if (!settings) {
        say(error + platform::texts::NothingSent.text());
        return platform::ExitFailure;
    }
    if (command.isSet(QStringLiteral("lan"))) {
        const auto macs = lanTargets(session);
        if (!macs)
            return platform::ExitUsage;
        const bool clash =
            macs->size() > 1 &&
            std::any_of(settings->begin(), settings->end(),
                        [](const ModuleSetting& s) { return s.key == QLatin1String("module_ip"); });
        if (clash) {
            say(texts::SameModuleIp.text().arg(command.value(QStringLiteral("in"))));
            return platform::ExitFailure;
        }
        return writeLan(session, *macs, *settings);
    }
    const auto target = serialTarget(session);
    if (!target)
        return platform::ExitUsage;
    platform::BatchReport report(batchNames(texts::WriteLabel.text()), 1, session.command.json);
    record(report, writeSerial(session, *target, *settings), texts::Written.text());
    return report.finish();
}

int runResetAll(Session& session) {
    QString error;
    const std::optional<QString> newPassword =
        session.command.isSet(QStringLiteral("new-password-file"))
            ? platform::resolvePassword(
                  {session.command.value(QStringLiteral("new-password-file")), "", {}}, &error)
            : std::optional(session.password);
    if (!newPassword) {
        say(error);
        return platform::ExitFailure;
    }
    // A person at a terminal is asked; a script, with none to ask, resets as it always did.
    if (!session.command.isSet(QStringLiteral("yes")) && platform::stdinIsTerminal() &&
        !platform::confirmOnTerminal(texts::ResetAllQuestion.text())) {
        say(platform::texts::NothingDone.text());
        return platform::ExitFailure;
    }
    LanExchange exchange(session.network, session.lang,
                         QDir(session.programDir).filePath(QStringLiteral("log.txt")));
    exchange.setAutoRead(false);
    // The bar goes before the last line when no module answers.
    std::optional<platform::BatchReport> report;
    report.emplace(batchNames(texts::ResetAllLabel.text()), 0, session.command.json);
    QStringList answered;
    // A module answers the reset and then the write of its own configuration.
    QObject::connect(&exchange, &LanExchange::rowListed, [&](const QString& row) {
        if (answered.contains(row))
            return;
        answered << row;
        report->succeeded(row, {}, texts::WasReset.text());
    });
    exchange.resetAll(session.password, *newPassword);
    waitFor(session.command.timeoutMs, {}, &*report);
    if (answered.isEmpty()) {
        report.reset();
        say(platform::noAnswerText(platform::texts::NoModuleAnswered, session.command.timeoutMs)
                .text());
        return platform::ExitFailure;
    }
    return report->finish();
}

int runVersion(Session& session) {
    const auto target = serialTarget(session);
    if (!target)
        return platform::ExitUsage;
    SerialExchange exchange(session.serialPort, session.lang, target->pattern);
    QString version;
    QObject::connect(&exchange, &SerialExchange::versionReceived,
                     [&version](const QString& text) { version = text.trimmed(); });
    const QStringList lines =
        runSerial(*target, exchange, [&](const QString& port) { exchange.readVersion(port); });
    if (version.isEmpty()) {
        say(texts::NoVersion.text() + serialFailure(lines).text());
        return platform::ExitFailure;
    }
    if (session.command.json)
        platform::printJson({{QStringLiteral("version"), version}});
    else
        platform::printText(version + QLatin1Char('\n'));
    return platform::ExitSuccess;
}

int dispatch(Session& session, const QString& word) {
    const QString problem =
        word == QLatin1String("read") || word == QLatin1String("write")
            ? addressProblem(session.command, true)
            : (word == QLatin1String("version") ? addressProblem(session.command, false)
                                                : QString());
    if (!problem.isEmpty())
        return usage(word, problem);
    if (word == QLatin1String("search"))
        return runSearch(session);
    if (word == QLatin1String("read"))
        return runRead(session);
    if (word == QLatin1String("write"))
        return runWrite(session);
    if (word == QLatin1String("reset-all"))
        return runResetAll(session);
    return runVersion(session);
}

} // namespace

bool isCommandWord(const QString& word) {
    return platform::findCommand(commandDefinitions(), word) != nullptr;
}

int runCommandLine(const QStringList& arguments, platform::UdpNetwork& network,
                   platform::SerialPort& serialPort, const QString& programDir) {
    platform::CommandLine line =
        platform::parseCommandLine({QString::fromLatin1(Program), commandDefinitions,
                                    [](const QString&) { return commonOptions(); }},
                                   arguments);
    if (line.exitCode)
        return *line.exitCode;
    const QString& word = line.word;
    Session session{word,       std::move(line.command),
                    network,    serialPort,
                    programDir, loadlang(programDir).value_or(LangTable::parse({})),
                    {},         {}};
    // The exchanges' lines (a serial port's outcome) come from lang.txt; a JSON document
    // carries them in English, as it does every value.
    const bool chinese =
        platform::language() == platform::Language::Chinese && !session.command.json;
    session.lang.setLangIndex(chinese ? ChineseIndex : EnglishIndex);
    session.saved = loadini(SettingFile::inDirectory(programDir));
    if (!session.command.interfaceName.isEmpty()) {
        const auto via = network.interfaceNamed(session.command.interfaceName);
        if (!via || via->broadcast.isNull())
            return usage(word,
                         platform::texts::NoBroadcast.text().arg(session.command.interfaceName));
        network.setBroadcastInterface(via);
    }
    QString error;
    const std::optional<QString> password = platform::resolvePassword(
        {session.command.passwordFile, "MODSETUP_PASSWORD",
         [&session] {
             return session.saved.texts[OldPasswordBox].value_or(session.saved.defaultPassword);
         }},
        &error);
    if (!password) {
        say(error);
        return platform::ExitFailure;
    }
    session.password = *password;
    return dispatch(session, word);
}

} // namespace modsetup
