// devcfg's search, read, write and the one-word commands (save, reset, default).
#include "CliSession.h"

#include "CliTexts.h"
#include "ConfigFile.h"
#include "DevcfgTexts.h"
#include "SafeFile.h"
#include "UnitTable.h"
#include "untConfigRecord.h"
#include "untPublic.h"

#include <QFile>
#include <QHash>

namespace devcfg {
namespace {

using platform::Bilingual;

int portCountOf(const QByteArray& image) {
    return image.size() == ConfigImageSize ? PortCount : 2;
}

std::optional<QByteArray> readImage(Session& session, const Target& target, quint8 code,
                                    Bilingual* error) {
    const std::optional<Answer> answer =
        session.client->command(target.mac, code, {}, session.command.timeoutMs, error);
    if (!answer) {
        if (error->isEmpty())
            *error = platform::noAnswerText(platform::texts::NoAnswer, session.command.timeoutMs);
        return std::nullopt;
    }
    if (answer->kind != ReplyKind::Config) {
        *error = answerText(*answer);
        return std::nullopt;
    }
    return answer->data;
}

// The module's answer to a command that changes something; empty when it is "done".
Bilingual commandFailure(Session& session, const Target& target, quint8 code,
                         const QByteArray& payload = {}) {
    Bilingual error;
    const std::optional<Answer> answer =
        session.client->command(target.mac, code, payload, session.command.timeoutMs, &error);
    if (!answer)
        return error.isEmpty()
                   ? platform::noAnswerText(platform::texts::NoAnswer, session.command.timeoutMs)
                   : error;
    // Loading the defaults may be answered with the configuration itself.
    const bool done = answer->kind == ReplyKind::Ack ||
                      (code == cmdLoadDefault && answer->kind == ReplyKind::Config);
    return done ? Bilingual() : answerText(*answer);
}

QJsonObject rowJson(const SearchRow& row) {
    return {{QStringLiteral("ip"), row.ip},
            {QStringLiteral("name"), row.name},
            {QStringLiteral("mac"), platform::macColonText(*platform::parseMacArgument(row.mac))},
            {QStringLiteral("version"), row.version}};
}

// The configuration file's sections as JSON objects of strings.
QJsonObject fileJson(const QString& text) {
    QJsonObject sections;
    QString section;
    QJsonObject keys;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            if (!section.isEmpty())
                sections.insert(section, keys);
            section = line.mid(1, line.size() - 2);
            keys = {};
        } else if (const qsizetype equals = line.indexOf(QLatin1Char('='));
                   equals > 0 && !line.startsWith(QLatin1Char(';'))) {
            keys.insert(line.left(equals), line.mid(equals + 1));
        }
    }
    if (!section.isEmpty())
        sections.insert(section, keys);
    return sections;
}

bool writeTextFile(const QString& path, const QString& text, QString* error) {
    const auto failure = platform::replaceFile(path, text.toUtf8());
    if (!failure)
        return true;
    *error = platform::texts::FileNotWritten.text().arg(path, failure->reason);
    return false;
}

// What a write applies, checked before anything is sent.
struct WritePlan {
    ConfigFileContents contents;
    QHash<QString, UnitRow> units; // by colon MAC text
    bool table = false;
    bool exact = false;
};

std::optional<WritePlan> planWrite(Session& session, QString* error) {
    const platform::ParsedCommand& command = session.command;
    WritePlan plan;
    const std::optional<ConfigFileContents> contents =
        ReadConfigFile(command.value(QStringLiteral("in")), error);
    if (!contents)
        return std::nullopt;
    plan.contents = *contents;
    plan.exact = command.isSet(QStringLiteral("exact"));
    plan.table = command.isSet(QStringLiteral("table"));
    bool tablePassword = false;
    if (plan.table) {
        const auto rows = ReadUnitTable(command.value(QStringLiteral("table")), error);
        if (!rows)
            return std::nullopt;
        for (const UnitRow& row : *rows) {
            plan.units.insert(platform::macColonText(row.mac), row);
            tablePassword =
                tablePassword ||
                std::any_of(row.settings.begin(), row.settings.end(), [](const FileSetting& s) {
                    return s.key == QLatin1String(PasswordKey);
                });
        }
    }
    if ((plan.contents.hasPassword || tablePassword) &&
        !command.isSet(QStringLiteral("with-password"))) {
        *error =
            texts::SetsPassword.text().arg(tablePassword ? command.value(QStringLiteral("table"))
                                                         : command.value(QStringLiteral("in")));
        return std::nullopt;
    }
    return plan;
}

// A many-module write must not give every unit the same address, name or user MAC.
QString clashOfMany(const Session& session, const WritePlan& plan) {
    if (plan.table)
        return {};
    const QString file = session.command.value(QStringLiteral("in"));
    if (plan.exact)
        return texts::ExactOntoMany.text().arg(file);
    for (const FileSetting& setting : plan.contents.settings) {
        if (IsPerUnitKey(setting.key))
            return texts::SameOnEvery.text().arg(file).arg(setting.line).arg(setting.key);
    }
    return {};
}

std::optional<QByteArray> newImage(const WritePlan& plan, const Target& target,
                                   const QByteArray& image, Bilingual* error) {
    const QString name = target.macText();
    std::optional<QByteArray> result =
        plan.exact ? ExactImage(image, plan.contents, name, error)
                   : ApplySettings(image, plan.contents.settings, name, error);
    if (result && plan.table)
        result = ApplySettings(*result, plan.units.value(name).settings, name, error);
    return result;
}

QString recordName(int record) {
    return record == 0 ? QStringLiteral("base") : QStringLiteral("port%1").arg(record - 1);
}

void writeOne(Session& session, const WritePlan& plan, const Target& target,
              platform::BatchReport& report) {
    Bilingual error;
    const std::optional<QByteArray> image = readImage(session, target, cmdReadConfig, &error);
    if (!image) {
        report.failed(target.macText(), Bilingual(platform::texts::Reading) + error);
        return;
    }
    const std::optional<QByteArray> wanted = newImage(plan, target, *image, &error);
    if (!wanted) {
        report.failed(target.macText(), error);
        return;
    }
    QJsonArray sent;
    QStringList names;
    for (const int record : ChangedRecords(*image, *wanted)) {
        const bool base = record == 0;
        const QByteArray payload = base ? wanted->left(BaseRecordSize)
                                        : wanted->mid(PortRecordOffset(record - 1), PortRecordSize);
        const quint8 code = base ? quint8(cmdWriteBase) : quint8(cmdWritePort0 + record - 1);
        if (const Bilingual failure = commandFailure(session, target, code, payload);
            !failure.isEmpty()) {
            report.failed(
                target.macText(),
                Bilingual(platform::texts::ItemOutcome).arg(recordName(record)).arg(failure));
            return;
        }
        sent.append(recordName(record));
        names << recordName(record);
    }
    report.succeeded(target.macText(), {{QStringLiteral("sent"), sent}},
                     names.isEmpty()
                         ? texts::Unchanged.text()
                         : texts::SentRecords.text().arg(names.join(QStringLiteral(", "))));
}

QList<Target> tableTargets(const WritePlan& plan) {
    QList<Target> targets;
    for (const UnitRow& row : plan.units)
        targets.append({row.mac, std::nullopt});
    std::sort(targets.begin(), targets.end(), [&plan](const Target& a, const Target& b) {
        return plan.units.value(a.macText()).line < plan.units.value(b.macText()).line;
    });
    return targets;
}

QStringList searchHeader(bool withPorts) {
    QStringList header{texts::ColumnIp.text(), texts::ColumnName.text(), texts::ColumnMac.text(),
                       texts::ColumnVersion.text()};
    if (withPorts)
        header << texts::ColumnPorts.text();
    return header;
}

} // namespace

int runSearch(Session& session) {
    const platform::ParsedCommand& command = session.command;
    bool expectOk = true;
    const int expected = command.isSet(QStringLiteral("expect"))
                             ? command.value(QStringLiteral("expect")).toInt(&expectOk)
                             : 0;
    if (!expectOk || expected < 0) {
        return session.usageError(texts::ExpectNumber.text());
    }
    const QList<SearchRow> rows =
        session.client->search(command.timeoutMs, [expected](const QList<SearchRow>& found) {
            return expected > 0 && found.size() >= expected;
        });
    const bool withPorts = command.isSet(QStringLiteral("read"));
    QJsonArray modules;
    QList<QStringList> table;
    int unread = 0;
    for (const SearchRow& row : rows) {
        QJsonObject module = rowJson(row);
        QStringList cells{row.ip, row.name, module.value(QStringLiteral("mac")).toString(),
                          QString::number(row.version)};
        if (withPorts) {
            Bilingual error;
            const Target target{*platform::parseMacArgument(row.mac), row};
            const std::optional<QByteArray> image =
                readImage(session, target, cmdReadConfig, &error);
            module.insert(QStringLiteral("ports"),
                          image ? QJsonValue(portCountOf(*image)) : QJsonValue());
            cells << (image ? QString::number(portCountOf(*image)) : QStringLiteral("?"));
            if (!image) {
                ++unread;
                session.say(texts::NotRead.text().arg(target.macText(), error.text()));
            }
        }
        modules.append(module);
        table.append(cells);
    }
    if (command.json)
        platform::printJson(
            {{QStringLiteral("modules"), modules}, {QStringLiteral("count"), modules.size()}});
    else if (!rows.isEmpty())
        platform::printTable(searchHeader(withPorts), table);
    if (rows.isEmpty()) {
        session.say(
            platform::noAnswerText(platform::texts::NoModuleAnswered, command.timeoutMs).text());
        return platform::ExitFailure;
    }
    return unread == 0 ? platform::ExitSuccess
                       : platform::batchExitCode(int(rows.size()) - unread, unread);
}

int runRead(Session& session) {
    const platform::ParsedCommand& command = session.command;
    int exitCode = platform::ExitUsage;
    std::optional<QList<Target>> targets = resolveTargets(session, command.positional, &exitCode);
    if (!targets)
        return exitCode;
    findTargets(session, *targets);
    const Target& target = targets->first();
    Bilingual error;
    const quint8 code = command.isSet(QStringLiteral("temporary")) ? quint8(cmdReadTempConfig)
                                                                   : quint8(cmdReadConfig);
    const std::optional<QByteArray> image = readImage(session, target, code, &error);
    if (!image) {
        session.say(texts::NotRead.text().arg(target.macText(), error.text()));
        return platform::ExitFailure;
    }
    const ModuleInfo info{target.macText(), target.row ? target.row->name : QString(),
                          target.row ? target.row->version : 0};
    const QString text =
        WriteConfigFile(info, *image, command.isSet(QStringLiteral("with-password")));
    const QString out = command.value(QStringLiteral("out"));
    if (QString failure; !out.isEmpty() && !writeTextFile(out, text, &failure)) {
        session.say(failure);
        return platform::ExitFailure;
    }
    if (command.json)
        platform::printJson(
            {{QStringLiteral("mac"), target.macText()},
             {QStringLiteral("file"), out.isEmpty() ? QJsonValue() : QJsonValue(out)},
             {QStringLiteral("configuration"), fileJson(text)}});
    else if (out.isEmpty())
        platform::printText(text);
    else
        session.say(texts::ConfigurationWritten.text().arg(target.macText(), out));
    return platform::ExitSuccess;
}

int runWrite(Session& session) {
    const platform::ParsedCommand& command = session.command;
    if (!command.isSet(QStringLiteral("in")))
        return session.usageError(platform::texts::NeedsArgument.text().arg(
            QStringLiteral("write"), QStringLiteral("--in FILE")));
    QString error;
    const std::optional<WritePlan> plan = planWrite(session, &error);
    if (!plan) {
        session.say(error + platform::texts::NothingSent.text());
        return platform::ExitFailure;
    }
    int exitCode = platform::ExitUsage;
    std::optional<QList<Target>> targets;
    if (command.positional.isEmpty() && plan->table)
        targets = tableTargets(*plan);
    else if (command.positional.isEmpty())
        exitCode = session.usageError(texts::WriteNeedsModules.text());
    else
        targets = resolveTargets(session, command.positional, &exitCode);
    if (!targets)
        return exitCode;
    QStringList refusals;
    if (targets->size() > 1)
        refusals << clashOfMany(session, *plan);
    for (const Target& target : *targets) {
        if (plan->table && !plan->units.contains(target.macText()))
            refusals << texts::NoTableRow.text().arg(target.macText(),
                                                     command.value(QStringLiteral("table")));
    }
    refusals.removeAll(QString());
    if (!refusals.isEmpty()) {
        session.say(refusals.join(texts::Separator.text()) + platform::texts::NothingSent.text());
        return platform::ExitFailure;
    }
    platform::BatchReport report =
        macBatchReport(session, texts::WriteLabel.text(), int(targets->size()));
    for (const Target& target : *targets)
        writeOne(session, *plan, target, report);
    return report.finish();
}

int runSimpleCommand(Session& session, quint8 code, const QString& done) {
    int exitCode = platform::ExitUsage;
    const std::optional<QList<Target>> targets =
        resolveTargets(session, session.command.positional, &exitCode);
    if (!targets)
        return exitCode;
    platform::BatchReport report = macBatchReport(session, done, int(targets->size()));
    for (const Target& target : *targets) {
        if (const Bilingual failure = commandFailure(session, target, code); failure.isEmpty())
            report.succeeded(target.macText(), {}, done);
        else
            report.failed(target.macText(), failure);
    }
    return report.finish();
}

} // namespace devcfg
