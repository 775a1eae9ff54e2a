// What every devcfg command starts from: its parsed arguments, the saved settings, the
// login, the network (narrowed to one interface when asked) and the client on the search
// port; and the modules a command acts on, from MAC arguments or `all`.
#pragma once

#include "BatchReport.h"
#include "CommandWords.h"
#include "ConsoleOutput.h"
#include "DeviceClient.h"
#include "untIni.h"

#include <memory>
#include <optional>

namespace devcfg {

inline constexpr char ProgramName[] = "devcfg";

struct Session {
    QString word;
    platform::ParsedCommand command;
    ToolSettings settings;
    platform::UdpNetwork& network;
    std::unique_ptr<DeviceClient> client;

    // One line on stderr.
    void say(const QString& line) const;
    // The line with the hint to this command's help, as the parser's own errors have it;
    // ExitUsage.
    int usageError(const QString& message) const;
};

// A module a command acts on, with its search reply when a search found it.
struct Target {
    platform::MacBytes mac{};
    std::optional<SearchRow> row;
    QString macText() const { return platform::macColonText(mac); }
};

// The MAC arguments as targets; `all` searches and asks first (unless --yes). nullopt
// after saying why (then *exitCode holds the code to end with).
std::optional<QList<Target>> resolveTargets(Session& session, const QStringList& arguments,
                                            int* exitCode);
// Fills in the search reply of each target that answers a search (ending as soon as all
// have); targets that do not answer keep none.
void findTargets(Session& session, QList<Target>& targets);

// The per-module outcome of a batch, each module named by its MAC.
platform::BatchReport macBatchReport(const Session& session, const QString& label, int total);

// The command words; run one (arguments after the program name). network: null for the
// PC's own network.
bool isCommandWord(const QString& word);
int runCommandLine(const QStringList& arguments, platform::UdpNetwork* network,
                   const QString& programDir);

// The commands, each given a ready session.
int runSearch(Session& session);
int runRead(Session& session);
int runWrite(Session& session);
int runSimpleCommand(Session& session, quint8 code, const QString& done);
int runUpgrade(Session& session);

} // namespace devcfg
