/*
 * Writes command results and progress as UTF-8 through one helper that flushes after each write,
 * so text sent to stdout and stderr appears in the order of the calls. A table is laid out whole
 * in memory and written in one go. Progress keeps its bar on the last line of stderr: an outcome
 * first erases the bar, then prints, then the bar is drawn again below it. Two flags steer this,
 * one for whether a bar may be drawn at all and one for whether a bar is on screen now.
 */
#include "ConsoleOutput.h"

#include "CliTexts.h"

#include <QJsonDocument>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <unistd.h>

namespace platform {
namespace {

constexpr int BarWidth = 30;

void writeTo(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// Looks at one UTF-16 unit. The halves of a surrogate pair lie outside these ranges and count one
// each, so the pair still adds up to two columns.
bool isWide(char16_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6);
}

// Columns on a terminal: a Chinese character takes two.
qsizetype displayWidth(const QString& text) {
    return std::accumulate(text.begin(), text.end(), qsizetype(0), [](qsizetype width, QChar c) {
        return width + (isWide(c.unicode()) ? 2 : 1);
    });
}

} // namespace

ExitCode batchExitCode(int succeeded, int failed) {
    // The second condition keeps an empty batch from passing as a success: 0 and 0 fall through to
    // ExitFailure, while 2 and 1 give ExitPartial.
    if (failed == 0 && succeeded > 0)
        return ExitSuccess;
    return succeeded == 0 ? ExitFailure : ExitPartial;
}

void printJson(const QJsonObject& document) {
    writeTo(stdout, QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented)));
}

void printTable(const QStringList& header, const QList<QStringList>& rows) {
    QList<qsizetype> widths(header.size(), 0);
    for (const QStringList& row : QList<QStringList>{header} + rows) {
        for (qsizetype column = 0; column < row.size() && column < widths.size(); ++column)
            widths[column] = std::max(widths[column], displayWidth(row[column]));
    }
    QString text;
    for (const QStringList& row : QList<QStringList>{header} + rows) {
        QString line;
        for (qsizetype column = 0; column < row.size(); ++column) {
            // The last cell gets no padding, so lines do not end in blanks. The others are filled
            // to the column width plus two: in a column of width 6, a cell of 4 gets 4 blanks.
            const bool last = column + 1 == row.size();
            line += last ? row[column]
                         : row[column] + QString(widths[column] + 2 - displayWidth(row[column]),
                                                 QLatin1Char(' '));
        }
        text += line + QLatin1Char('\n');
    }
    writeTo(stdout, text);
}

void printText(const QString& text) {
    writeTo(stdout, text);
}

void printError(const QString& program, const QString& line) {
    writeTo(stderr, program + QStringLiteral(": ") + line + QLatin1Char('\n'));
}

Bilingual noAnswerText(const Bilingual& what, int timeoutMs) {
    return Bilingual(texts::NoAnswerAdvice).arg(what).arg(timeoutMs);
}

bool stderrIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

bool stdinIsTerminal() {
    return ::isatty(STDIN_FILENO) == 1;
}

bool confirmOnTerminal(const QString& question) {
    // Tested before the question is written, so a script without a terminal gets "no" at once
    // instead of a prompt.
    if (!stdinIsTerminal())
        return false;
    writeTo(stderr, question + QStringLiteral(" [y/N] "));
    char answer[16] = {};
    // End of input counts as "no", as does an empty line.
    if (!std::fgets(answer, sizeof answer, stdin))
        return false;
    return answer[0] == 'y' || answer[0] == 'Y';
}

// A negative total is treated like 0, as not known. The empty bar is drawn at once, before the
// first item is done.
Progress::Progress(QString label, int total)
    : m_label(std::move(label)), m_total(std::max(total, 0)), m_terminal(stderrIsTerminal()) {
    draw(0);
}

Progress::~Progress() {
    finish();
}

void Progress::itemDone(const QString& outcome) {
    ++m_done;
    // The bar has to go first, otherwise the outcome would be written on the bar's own line.
    clearBar();
    writeTo(stderr, outcome + QLatin1Char('\n'));
    draw(0);
}

void Progress::setFraction(double fraction) {
    draw(std::clamp(fraction, 0.0, 1.0));
}

// Turning m_terminal off makes later draws do nothing. With m_drawn already false, a second call,
// such as the destructor's, writes nothing.
void Progress::finish() {
    clearBar();
    m_terminal = false;
}

void Progress::draw(double within) {
    if (!m_terminal)
        return;
    // With 2 items, 1 done and half of the next, this is (1 + 0.5) / 2 = 0.75, and 0.75 * 30 =
    // 22.5 is cut to 22 marks. The upper bound keeps the bar within BarWidth when more items
    // finish than were announced.
    const double done = m_total > 0 ? std::min(1.0, (m_done + within) / m_total) : within;
    const int filled = static_cast<int>(done * BarWidth);
    const QString count =
        m_total > 0 ? QStringLiteral("%1/%2").arg(m_done).arg(m_total) : QString::number(m_done);
    writeTo(stderr, QStringLiteral("\r%1 [%2%3] %4")
                        .arg(m_label, QString(filled, QLatin1Char('#')),
                             QString(BarWidth - filled, QLatin1Char(' ')), count));
    m_drawn = true;
}

void Progress::clearBar() {
    if (m_drawn)
        writeTo(stderr, QStringLiteral("\r\033[K"));
    m_drawn = false;
}

} // namespace platform
