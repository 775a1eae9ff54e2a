// The per-unit values of a batch write: a CSV table with a `mac` column and then any keys
// of the configuration file, base keys bare (static_ip) and port keys after their section
// (port1.local_port). One row per module; an empty cell names nothing.
#pragma once

#include "ConfigFile.h"
#include "MacArgument.h"

#include <QList>
#include <QString>

#include <optional>

namespace devcfg {

struct UnitRow {
    platform::MacBytes mac{};
    QList<FileSetting> settings;
    int line = 0;
};

// Every cell checked as the configuration file's values; nullopt with *error naming the
// file, line, column and the accepted values for the first bad one, or a MAC given twice.
std::optional<QList<UnitRow>> ParseUnitTable(const QString& text, const QString& fileName,
                                             QString* error);
std::optional<QList<UnitRow>> ReadUnitTable(const QString& path, QString* error);

// One CSV line split into its cells (double quotes around a cell, "" inside for one).
QStringList SplitCsvLine(const QString& line);

} // namespace devcfg
