// Command words first, options after: `devcfg read 00:1B:2C:3D:4E:01 --out unit.ini`.
// Each command is described once (synopsis, summary, example, its own options); the
// options every command takes are added here, and `help COMMAND` and `COMMAND --help`
// print the same text from that description.
#pragma once

#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

struct OptionDefinition {
    QString name;      // without the dashes
    QString valueName; // empty for a flag
    QString description;
};

struct CommandDefinition {
    QString name;
    QString synopsis; // the arguments after the word: "MAC [--out FILE]"
    QString summary;
    QString example; // a whole command line
    QList<OptionDefinition> options;
    int minPositional = 0;
    int maxPositional = 0; // -1: any number
};

// What every command of one program takes besides its own options.
struct CommonOptions {
    int defaultTimeoutMs = 3000;
    bool withUser = true;        // --user NAME
    QString passwordEnvironment; // named in the help of --password-file
    bool withYes = true;         // --yes: do not ask before acting on `all`
};

class ParsedCommand {
public:
    ParsedCommand();
    ~ParsedCommand();
    ParsedCommand(ParsedCommand&&) noexcept;
    ParsedCommand& operator=(ParsedCommand&&) noexcept;

    bool isSet(const QString& option) const;
    QString value(const QString& option) const;
    QStringList values(const QString& option) const;

    QStringList positional;
    bool json = false;
    int timeoutMs = 0;
    QString interfaceName;
    QString user; // empty when --user was not given
    QString passwordFile;
    bool yes = false;

private:
    friend struct CommandParsing;
    std::unique_ptr<QCommandLineParser> m_parser;
};

enum class ParseOutcome { Run, Help, Usage };

struct ParseResult {
    ParseOutcome outcome = ParseOutcome::Usage;
    QString message; // what is wrong, for Usage
    ParsedCommand command;
};

// arguments: what follows the command word.
ParseResult parseCommand(const CommandDefinition& definition, const QStringList& arguments,
                         const CommonOptions& common);

QString commandHelp(const QString& program, const CommandDefinition& definition,
                    const CommonOptions& common);
// The list of command words with their summaries.
QString overviewHelp(const QString& program, const QList<CommandDefinition>& definitions);

const CommandDefinition* findCommand(const QList<CommandDefinition>& definitions,
                                     const QString& word);

// One program's command words.
struct ProgramCommands {
    QString program;
    // With a "help" word; made once the language is known, in that language.
    std::function<QList<CommandDefinition>()> definitions;
    std::function<CommonOptions(const QString& word)> common;
};

// "program: message (see `program help word`)" on stderr; ExitUsage.
int usageError(const QString& program, const QString& word, const QString& message);

// The command line after the program name: help answered, usage errors said; either the
// exit code to end with, or the parsed command of commands.definitions' word arguments[0].
struct CommandLine {
    std::optional<int> exitCode;
    QString word;
    ParsedCommand command;
};
// `--lang` anywhere after the word sets the language of every text (else the locale).
CommandLine parseCommandLine(const ProgramCommands& commands, QStringList arguments);

} // namespace platform
