#include "UnitTable.h"

#include "CliTexts.h"
#include "KeyValueFile.h"

#include <QSet>

namespace devcfg {
namespace {

struct Column {
    QString section; // "base" or "portN"
    QString key;
};

Column columnOf(const QString& heading) {
    const qsizetype dot = heading.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return Column{QStringLiteral("base"), heading};
    return Column{heading.left(dot).toLower(), heading.mid(dot + 1)};
}

bool readRow(const QStringList& cells, const QList<Column>& columns, const QString& where,
             UnitRow& row, QString* error) {
    const std::optional<platform::MacBytes> mac = platform::parseMacArgument(cells.value(0));
    if (!mac) {
        *error = platform::texts::ItemOutcome.text().arg(
            where, QStringLiteral("mac ") + platform::texts::NotMac.text().arg(
                                                cells.value(0), platform::texts::MacForms.text()));
        return false;
    }
    row.mac = *mac;
    for (qsizetype i = 1; i < cells.size(); ++i) {
        if (i > columns.size()) {
            *error = platform::texts::ItemOutcome.text().arg(
                where, platform::texts::TableMoreCells.text());
            return false;
        }
        const QString value = cells[i].trimmed();
        if (value.isEmpty())
            continue;
        const Column& column = columns[i - 1];
        const std::optional<FileSetting> setting =
            CheckSetting(column.section, column.key, value, where, error);
        if (!setting)
            return false;
        row.settings.append(*setting);
        row.settings.back().line = row.line;
    }
    return true;
}

} // namespace

QStringList SplitCsvLine(const QString& line) {
    QStringList cells{QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted && c == QLatin1Char('"') && i + 1 < line.size() &&
            line.at(i + 1) == QLatin1Char('"')) {
            cells.back() += c;
            ++i;
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char(',') && !quoted) {
            cells.append(QString());
        } else {
            cells.back() += c;
        }
    }
    return cells;
}

std::optional<QList<UnitRow>> ParseUnitTable(const QString& text, const QString& fileName,
                                             QString* error) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (!lines.isEmpty() && lines.first().startsWith(QChar(0xFEFF)))
        lines.first().remove(0, 1);
    const QStringList header = SplitCsvLine(lines.value(0));
    if (header.value(0).trimmed().compare(QStringLiteral("mac"), Qt::CaseInsensitive) != 0) {
        *error = platform::texts::ItemOutcome.text().arg(fileName + QStringLiteral(":1"),
                                                         platform::texts::TableFirstColumn.text());
        return std::nullopt;
    }
    QList<Column> columns;
    for (qsizetype i = 1; i < header.size(); ++i)
        columns.append(columnOf(header[i].trimmed()));
    QList<UnitRow> rows;
    QSet<QString> seen;
    for (qsizetype n = 1; n < lines.size(); ++n) {
        if (lines[n].trimmed().isEmpty())
            continue;
        UnitRow row;
        row.line = int(n + 1);
        const QString where = QStringLiteral("%1:%2").arg(fileName).arg(row.line);
        if (!readRow(SplitCsvLine(lines[n]), columns, where, row, error))
            return std::nullopt;
        const QString mac = platform::macColonText(row.mac);
        if (seen.contains(mac)) {
            *error = platform::texts::ItemOutcome.text().arg(
                where, platform::texts::TableRowAgain.text().arg(mac));
            return std::nullopt;
        }
        seen.insert(mac);
        rows.append(row);
    }
    return rows;
}

std::optional<QList<UnitRow>> ReadUnitTable(const QString& path, QString* error) {
    const std::optional<QString> text = platform::readTextFile(path, error);
    return text ? ParseUnitTable(*text, path, error) : std::nullopt;
}

} // namespace devcfg
