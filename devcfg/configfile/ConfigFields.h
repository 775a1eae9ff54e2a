// The keys of the configuration file, one per field the window shows, named in snake
// case after the field's English label, each with the check of its values. A checked
// value is in its canonical form: the list's English item, a dotted address, a decimal.
#pragma once

#include "untConfigRecord.h"

#include <QString>

#include <optional>

namespace devcfg {

enum class RecordKind { Base, Port };

struct CheckedValue {
    std::optional<QString> canonical; // nullopt: refused
    QString accepted;                 // what would have been accepted, for the message
};

// nullopt when the record has no such key (keys are matched without regard to case).
std::optional<QString> CanonicalKey(RecordKind record, const QString& key);
// key must be canonical. port: the port section's number (the baud list depends on it).
CheckedValue CheckValue(RecordKind record, const QString& key, const QString& value, int port);

// Every key of the record in file order; password last in the base record.
QStringList RecordKeys(RecordKind record);
// The field as the file shows it, empty when the record holds no shown value (a list
// with nothing selected).
QString BaseValue(const BaseSettings& base, const QString& key);
QString PortValue(const PortSettings& port, const QString& key);
// value must be checked and canonical.
void SetBaseValue(BaseSettings& base, const QString& key, const QString& value);
void SetPortValue(PortSettings& port, const QString& key, const QString& value);

inline constexpr char PasswordKey[] = "password";

} // namespace devcfg
