#include "CommandWords.h"

#include "ConsoleOutput.h"

#include <algorithm>

namespace platform {

ParsedCommand::ParsedCommand() = default;
ParsedCommand::~ParsedCommand() = default;
ParsedCommand::ParsedCommand(ParsedCommand&&) noexcept = default;
ParsedCommand& ParsedCommand::operator=(ParsedCommand&&) noexcept = default;

bool ParsedCommand::isSet(const QString& option) const {
    return m_parser && m_parser->isSet(option);
}

QString ParsedCommand::value(const QString& option) const {
    return m_parser ? m_parser->value(option) : QString();
}

QStringList ParsedCommand::values(const QString& option) const {
    return m_parser ? m_parser->values(option) : QStringList();
}

namespace {

QList<OptionDefinition> commonOptionDefinitions(const CommonOptions& common) {
    QList<OptionDefinition> options{
        {QStringLiteral("json"), {}, QStringLiteral("print one JSON document on stdout")},
        {QStringLiteral("timeout"), QStringLiteral("MS"),
         QStringLiteral("reply wait in milliseconds (default %1)").arg(common.defaultTimeoutMs)},
        {QStringLiteral("interface"), QStringLiteral("NAME"),
         QStringLiteral("send the broadcasts out of this network interface only")},
        {QStringLiteral("password-file"), QStringLiteral("FILE"),
         QStringLiteral("read the password from the first line of FILE (else $%1, else the "
                        "saved settings)")
             .arg(common.passwordEnvironment)},
        {QStringLiteral("yes"), {}, QStringLiteral("do not ask before acting on `all` modules")},
        {QStringLiteral("help"), {}, QStringLiteral("describe this command")}};
    if (common.withUser)
        options.insert(3, {QStringLiteral("user"), QStringLiteral("NAME"),
                           QStringLiteral("module login name (else the saved settings)")});
    return options;
}

QString optionLines(const QList<OptionDefinition>& options) {
    QStringList heads;
    for (const OptionDefinition& option : options)
        heads << QStringLiteral("--") + option.name +
                     (option.valueName.isEmpty() ? QString() : QLatin1Char(' ') + option.valueName);
    qsizetype width = 0;
    for (const QString& head : heads)
        width = std::max(width, head.size());
    QString text;
    for (qsizetype i = 0; i < options.size(); ++i)
        text += QStringLiteral("  ") + heads[i].leftJustified(width + 2) + options[i].description +
                QLatin1Char('\n');
    return text;
}

void addOptions(QCommandLineParser& parser, const QList<OptionDefinition>& options) {
    for (const OptionDefinition& option : options)
        parser.addOption(QCommandLineOption(option.name, option.description, option.valueName));
}

QString positionalProblem(const CommandDefinition& definition, qsizetype count) {
    if (count < definition.minPositional)
        return QStringLiteral("%1 needs %2")
            .arg(definition.name, definition.synopsis.section(QLatin1Char(' '), 0, 0));
    if (definition.maxPositional >= 0 && count > definition.maxPositional)
        return definition.maxPositional == 0
                   ? QStringLiteral("%1 takes no arguments besides its options")
                         .arg(definition.name)
                   : QStringLiteral("%1 takes at most %2 argument(s)")
                         .arg(definition.name)
                         .arg(definition.maxPositional);
    return {};
}

} // namespace

struct CommandParsing {
    static ParseResult run(const CommandDefinition& definition, const QStringList& arguments,
                           const CommonOptions& common) {
        ParseResult result;
        auto parser = std::make_unique<QCommandLineParser>();
        addOptions(*parser, commonOptionDefinitions(common));
        addOptions(*parser, definition.options);
        if (!parser->parse(QStringList{definition.name} + arguments)) {
            result.message = parser->errorText();
            return result;
        }
        if (parser->isSet(QStringLiteral("help"))) {
            result.outcome = ParseOutcome::Help;
            return result;
        }
        ParsedCommand& command = result.command;
        command.positional = parser->positionalArguments();
        result.message = positionalProblem(definition, command.positional.size());
        if (!result.message.isEmpty())
            return result;
        command.timeoutMs = common.defaultTimeoutMs;
        if (parser->isSet(QStringLiteral("timeout"))) {
            bool ok = false;
            command.timeoutMs = parser->value(QStringLiteral("timeout")).toInt(&ok);
            if (!ok || command.timeoutMs < 1 || command.timeoutMs > 600000) {
                result.message = QStringLiteral("--timeout takes a number of milliseconds "
                                                "from 1 to 600000");
                return result;
            }
        }
        command.json = parser->isSet(QStringLiteral("json"));
        command.interfaceName = parser->value(QStringLiteral("interface"));
        command.user = common.withUser ? parser->value(QStringLiteral("user")) : QString();
        command.passwordFile = parser->value(QStringLiteral("password-file"));
        command.yes = parser->isSet(QStringLiteral("yes"));
        command.m_parser = std::move(parser);
        result.outcome = ParseOutcome::Run;
        return result;
    }
};

ParseResult parseCommand(const CommandDefinition& definition, const QStringList& arguments,
                         const CommonOptions& common) {
    return CommandParsing::run(definition, arguments, common);
}

QString commandHelp(const QString& program, const CommandDefinition& definition,
                    const CommonOptions& common) {
    const QString usage =
        QStringList{program, definition.name, definition.synopsis}.join(QLatin1Char(' ')).trimmed();
    QString text = QStringLiteral("Usage: %1\n%2\n").arg(usage, definition.summary);
    if (!definition.options.isEmpty())
        text += QStringLiteral("\nOptions:\n") + optionLines(definition.options);
    text += QStringLiteral("\nCommon options:\n") + optionLines(commonOptionDefinitions(common));
    text += QStringLiteral("\nExample:\n  %1\n").arg(definition.example);
    return text;
}

QString overviewHelp(const QString& program, const QList<CommandDefinition>& definitions) {
    QString text = QStringLiteral("Usage: %1 COMMAND [ARGUMENTS] [OPTIONS]\n"
                                  "Without a command the window opens.\n\nCommands:\n")
                       .arg(program);
    qsizetype width = 0;
    for (const CommandDefinition& definition : definitions)
        width = std::max(width, definition.name.size());
    for (const CommandDefinition& definition : definitions)
        text += QStringLiteral("  ") + definition.name.leftJustified(width + 2) +
                definition.summary + QLatin1Char('\n');
    text += QStringLiteral("\n`%1 help COMMAND` or `%1 COMMAND --help` describes one command.\n"
                           "Exit codes: 0 all succeeded, 1 none succeeded or a fatal error, "
                           "2 usage error, 3 some succeeded and some failed.\n")
                .arg(program);
    return text;
}

const CommandDefinition* findCommand(const QList<CommandDefinition>& definitions,
                                     const QString& word) {
    const auto found =
        std::find_if(definitions.begin(), definitions.end(),
                     [&](const CommandDefinition& definition) { return definition.name == word; });
    return found == definitions.end() ? nullptr : &*found;
}

int usageError(const QString& program, const QString& word, const QString& message) {
    printError(program, message + QStringLiteral(" (see `%1 help %2`)").arg(program, word));
    return ExitUsage;
}

namespace {

int answerHelp(const ProgramCommands& commands, const QStringList& arguments) {
    if (arguments.isEmpty()) {
        printText(overviewHelp(commands.program, commands.definitions));
        return ExitSuccess;
    }
    const CommandDefinition* definition = findCommand(commands.definitions, arguments.first());
    if (!definition)
        return usageError(commands.program, QStringLiteral("help"),
                          QStringLiteral("no command \"%1\"").arg(arguments.first()));
    printText(commandHelp(commands.program, *definition, commands.common(definition->name)));
    return ExitSuccess;
}

} // namespace

CommandLine parseCommandLine(const ProgramCommands& commands, const QStringList& arguments) {
    CommandLine line;
    line.word = arguments.value(0);
    const CommandDefinition* definition = findCommand(commands.definitions, line.word);
    if (!definition) {
        line.exitCode = usageError(commands.program, QStringLiteral("help"),
                                   QStringLiteral("no command \"%1\"").arg(line.word));
        return line;
    }
    if (line.word == QLatin1String("help")) {
        // `help --help` describes help itself, as `WORD --help` does every other word.
        const QStringList rest = arguments.mid(1);
        line.exitCode = answerHelp(commands, rest == QStringList{QStringLiteral("--help")}
                                                 ? QStringList{line.word}
                                                 : rest);
        return line;
    }
    ParseResult parsed = parseCommand(*definition, arguments.mid(1), commands.common(line.word));
    if (parsed.outcome == ParseOutcome::Help) {
        printText(commandHelp(commands.program, *definition, commands.common(line.word)));
        line.exitCode = ExitSuccess;
    } else if (parsed.outcome == ParseOutcome::Usage) {
        line.exitCode = usageError(commands.program, line.word, parsed.message);
    } else {
        line.command = std::move(parsed.command);
    }
    return line;
}

} // namespace platform
