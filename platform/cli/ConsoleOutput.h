// Where a command's words go: the result on stdout (one JSON document, or a short table
// for people), the progress and each item's outcome on stderr, a bar when stderr is a
// terminal. And the exit codes every command ends with.
#pragma once

#include "CliLanguage.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

enum ExitCode {
    ExitSuccess = 0, // everything succeeded
    ExitFailure = 1, // nothing succeeded, or a fatal error
    ExitUsage = 2,   // the command line is wrong
    ExitPartial = 3, // some items succeeded and some failed
};

ExitCode batchExitCode(int succeeded, int failed);

void printJson(const QJsonObject& document);
// Columns padded to their widest cell, the header first.
void printTable(const QStringList& header, const QList<QStringList>& rows);
void printText(const QString& text);                          // stdout as it is
void printError(const QString& program, const QString& line); // "program: line" on stderr

// "<what> within N ms: <what to check>", for a module (or a search) that stayed silent.
Bilingual noAnswerText(const Bilingual& what, int timeoutMs);

bool stderrIsTerminal();
bool stdinIsTerminal();
// Asks on the terminal; false when there is none to ask (stdin is not a terminal).
bool confirmOnTerminal(const QString& question);

// A count of items done: a bar redrawn in place on a terminal, nothing otherwise. Each
// item's outcome line goes to stderr in both cases, above the bar.
class Progress {
public:
    // total 0: the items are not known before they come; the bar then shows the fraction
    // of the wait and the count stands alone.
    Progress(QString label, int total);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void itemDone(const QString& outcome);
    void setFraction(double fraction); // within the current item (or the wait), 0..1
    void finish();

private:
    void draw(double within);
    void clearBar();

    QString m_label;
    int m_total;
    int m_done = 0;
    bool m_terminal;
    bool m_drawn = false;
};

} // namespace platform
