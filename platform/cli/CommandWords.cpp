#include "CommandWords.h"

#include "CliTexts.h"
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
        {QStringLiteral("json"), {}, texts::OptionJson.text()},
        {QStringLiteral("timeout"), QStringLiteral("MS"),
         texts::OptionTimeout.text().arg(common.defaultTimeoutMs)},
        {QStringLiteral("interface"), QStringLiteral("NAME"), texts::OptionInterface.text()},
        {QStringLiteral("password-file"), QStringLiteral("FILE"),
         texts::OptionPasswordFile.text().arg(common.passwordEnvironment)},
        {QStringLiteral("lang"), QStringLiteral("en|zh"), texts::OptionLang.text()},
        {QStringLiteral("help"), {}, texts::OptionHelp.text()}};
    if (common.withYes)
        options.insert(4, {QStringLiteral("yes"), {}, texts::OptionYes.text()});
    if (common.withUser)
        options.insert(3,
                       {QStringLiteral("user"), QStringLiteral("NAME"), texts::OptionUser.text()});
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
        return texts::NeedsArgument.text().arg(definition.name,
                                               definition.synopsis.section(QLatin1Char(' '), 0, 0));
    if (definition.maxPositional >= 0 && count > definition.maxPositional)
        return definition.maxPositional == 0
                   ? texts::TakesNoArguments.text().arg(definition.name)
                   : texts::TakesAtMost.text().arg(definition.name).arg(definition.maxPositional);
    return {};
}

// The parser's complaint in the language in use: an unknown option, or a value option at
// the end without its value; anything else as the parser says it.
QString parserProblem(const QCommandLineParser& parser, const QStringList& arguments,
                      const QList<OptionDefinition>& options) {
    if (!parser.unknownOptionNames().isEmpty())
        return texts::UnknownOption.text().arg(
            parser.unknownOptionNames().join(QStringLiteral(", ")));
    const QString last = arguments.value(arguments.size() - 1);
    const bool lastTakesValue =
        std::any_of(options.begin(), options.end(), [&last](const OptionDefinition& option) {
            return !option.valueName.isEmpty() && last == QStringLiteral("--") + option.name;
        });
    return lastTakesValue ? texts::MissingValue.text().arg(last) : parser.errorText();
}

} // namespace

struct CommandParsing {
    static ParseResult run(const CommandDefinition& definition, const QStringList& arguments,
                           const CommonOptions& common) {
        ParseResult result;
        auto parser = std::make_unique<QCommandLineParser>();
        const QList<OptionDefinition> options =
            commonOptionDefinitions(common) + definition.options;
        addOptions(*parser, options);
        if (!parser->parse(QStringList{definition.name} + arguments)) {
            result.message = parserProblem(*parser, arguments, options);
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
                result.message = texts::TimeoutRange.text();
                return result;
            }
        }
        command.json = parser->isSet(QStringLiteral("json"));
        command.interfaceName = parser->value(QStringLiteral("interface"));
        command.user = common.withUser ? parser->value(QStringLiteral("user")) : QString();
        command.passwordFile = parser->value(QStringLiteral("password-file"));
        command.yes = common.withYes && parser->isSet(QStringLiteral("yes"));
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
    QString text = texts::HelpUsage.text().arg(usage, definition.summary);
    if (!definition.options.isEmpty())
        text += texts::HelpOptions.text() + optionLines(definition.options);
    text += texts::HelpCommonOptions.text() + optionLines(commonOptionDefinitions(common));
    text += texts::HelpExample.text().arg(definition.example);
    return text;
}

QString overviewHelp(const QString& program, const QList<CommandDefinition>& definitions) {
    QString text = texts::HelpOverview.text().arg(program);
    qsizetype width = 0;
    for (const CommandDefinition& definition : definitions)
        width = std::max(width, definition.name.size());
    for (const CommandDefinition& definition : definitions)
        text += QStringLiteral("  ") + definition.name.leftJustified(width + 2) +
                definition.summary + QLatin1Char('\n');
    text += texts::HelpOverviewEnd.text().arg(program);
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
    printError(program, message + texts::SeeHelp.text().arg(program, word));
    return ExitUsage;
}

namespace {

int answerHelp(const ProgramCommands& commands, const QList<CommandDefinition>& definitions,
               const QStringList& arguments) {
    if (arguments.isEmpty()) {
        printText(overviewHelp(commands.program, definitions));
        return ExitSuccess;
    }
    const CommandDefinition* definition = findCommand(definitions, arguments.first());
    if (!definition)
        return usageError(commands.program, QStringLiteral("help"),
                          texts::NoCommand.text().arg(arguments.first()));
    printText(commandHelp(commands.program, *definition, commands.common(definition->name)));
    return ExitSuccess;
}

} // namespace

CommandLine parseCommandLine(const ProgramCommands& commands, QStringList arguments) {
    CommandLine line;
    line.word = arguments.value(0);
    // The language first: every text after it, help included, is in that language.
    if (const std::optional<QString> wrong = takeLanguageOption(arguments)) {
        line.exitCode =
            usageError(commands.program, line.word, texts::LangValue.text().arg(*wrong));
        return line;
    }
    const QList<CommandDefinition> definitions = commands.definitions();
    const CommandDefinition* definition = findCommand(definitions, line.word);
    if (!definition) {
        line.exitCode = usageError(commands.program, QStringLiteral("help"),
                                   texts::NoCommand.text().arg(line.word));
        return line;
    }
    if (line.word == QLatin1String("help")) {
        // `help --help` describes help itself, as `WORD --help` does every other word.
        const QStringList rest = arguments.mid(1);
        line.exitCode = answerHelp(
            commands, definitions,
            rest == QStringList{QStringLiteral("--help")} ? QStringList{line.word} : rest);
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
