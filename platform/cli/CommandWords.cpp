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

QList<OptionSpec> commonOptionSpecs(const CommonOptions& common) {
    QList<OptionSpec> options{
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

QString optionLines(const QList<OptionSpec>& options) {
    QStringList heads;
    for (const OptionSpec& option : options)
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

void addOptions(QCommandLineParser& parser, const QList<OptionSpec>& options) {
    for (const OptionSpec& option : options)
        parser.addOption(QCommandLineOption(option.name, option.description, option.valueName));
}

QString positionalProblem(const CommandSpec& spec, qsizetype count) {
    if (count < spec.minPositional)
        return QStringLiteral("%1 needs %2")
            .arg(spec.name, spec.synopsis.section(QLatin1Char(' '), 0, 0));
    if (spec.maxPositional >= 0 && count > spec.maxPositional)
        return spec.maxPositional == 0
                   ? QStringLiteral("%1 takes no arguments besides its options").arg(spec.name)
                   : QStringLiteral("%1 takes at most %2 argument(s)")
                         .arg(spec.name)
                         .arg(spec.maxPositional);
    return {};
}

} // namespace

struct CommandParsing {
    static ParseResult run(const CommandSpec& spec, const QStringList& arguments,
                           const CommonOptions& common) {
        ParseResult result;
        auto parser = std::make_unique<QCommandLineParser>();
        addOptions(*parser, commonOptionSpecs(common));
        addOptions(*parser, spec.options);
        if (!parser->parse(QStringList{spec.name} + arguments)) {
            result.message = parser->errorText();
            return result;
        }
        if (parser->isSet(QStringLiteral("help"))) {
            result.outcome = ParseOutcome::Help;
            return result;
        }
        ParsedCommand& command = result.command;
        command.positional = parser->positionalArguments();
        result.message = positionalProblem(spec, command.positional.size());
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

ParseResult parseCommand(const CommandSpec& spec, const QStringList& arguments,
                         const CommonOptions& common) {
    return CommandParsing::run(spec, arguments, common);
}

QString commandHelp(const QString& program, const CommandSpec& spec, const CommonOptions& common) {
    QString text = QStringLiteral("Usage: %1 %2 %3\n%4\n")
                       .arg(program, spec.name, spec.synopsis, spec.summary);
    if (!spec.options.isEmpty())
        text += QStringLiteral("\nOptions:\n") + optionLines(spec.options);
    text += QStringLiteral("\nCommon options:\n") + optionLines(commonOptionSpecs(common));
    text += QStringLiteral("\nExample:\n  %1\n").arg(spec.example);
    return text;
}

QString overviewHelp(const QString& program, const QList<CommandSpec>& specs) {
    QString text = QStringLiteral("Usage: %1 COMMAND [ARGUMENTS] [OPTIONS]\n"
                                  "Without a command the window opens.\n\nCommands:\n")
                       .arg(program);
    qsizetype width = 0;
    for (const CommandSpec& spec : specs)
        width = std::max(width, spec.name.size());
    for (const CommandSpec& spec : specs)
        text += QStringLiteral("  ") + spec.name.leftJustified(width + 2) + spec.summary +
                QLatin1Char('\n');
    text += QStringLiteral("\n`%1 help COMMAND` or `%1 COMMAND --help` describes one command.\n"
                           "Exit codes: 0 all succeeded, 1 none succeeded or a fatal error, "
                           "2 usage error, 3 some succeeded and some failed.\n")
                .arg(program);
    return text;
}

const CommandSpec* findCommand(const QList<CommandSpec>& specs, const QString& word) {
    const auto found = std::find_if(specs.begin(), specs.end(),
                                    [&](const CommandSpec& spec) { return spec.name == word; });
    return found == specs.end() ? nullptr : &*found;
}

int usageError(const QString& program, const QString& word, const QString& message) {
    printError(program, message + QStringLiteral(" (see `%1 help %2`)").arg(program, word));
    return ExitUsage;
}

namespace {

int answerHelp(const ProgramCommands& commands, const QStringList& arguments) {
    if (arguments.isEmpty()) {
        printText(overviewHelp(commands.program, commands.specs));
        return ExitSuccess;
    }
    const CommandSpec* spec = findCommand(commands.specs, arguments.first());
    if (!spec)
        return usageError(commands.program, QStringLiteral("help"),
                          QStringLiteral("no command \"%1\"").arg(arguments.first()));
    printText(commandHelp(commands.program, *spec, commands.common(spec->name)));
    return ExitSuccess;
}

} // namespace

CommandLine parseCommandLine(const ProgramCommands& commands, const QStringList& arguments) {
    CommandLine line;
    line.word = arguments.value(0);
    const CommandSpec* spec = findCommand(commands.specs, line.word);
    if (!spec) {
        line.exitCode = usageError(commands.program, QStringLiteral("help"),
                                   QStringLiteral("no command \"%1\"").arg(line.word));
        return line;
    }
    if (line.word == QLatin1String("help")) {
        line.exitCode = answerHelp(commands, arguments.mid(1));
        return line;
    }
    ParseResult parsed = parseCommand(*spec, arguments.mid(1), commands.common(line.word));
    if (parsed.outcome == ParseOutcome::Help) {
        printText(commandHelp(commands.program, *spec, commands.common(line.word)));
        line.exitCode = ExitSuccess;
    } else if (parsed.outcome == ParseOutcome::Usage) {
        line.exitCode = usageError(commands.program, line.word, parsed.message);
    } else {
        line.command = std::move(parsed.command);
    }
    return line;
}

} // namespace platform
