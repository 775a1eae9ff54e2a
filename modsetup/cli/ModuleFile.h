// modsetup's configuration file: one [module] section, UTF-8 INI, one key per field of the
// window's parameter area, named after its label (work_mode, module_ip, subnet_mask,
// gateway, baud_rate, ...); lists hold their shown text. mac and version are for
// information and ignored on reading. Every value is checked before anything is sent.
#pragma once

#include "ConfigRecord.h"

#include <QList>
#include <QString>

#include <optional>

namespace modsetup {

QString writeModuleFile(const ParameterArea& area, const QString& mac, const QString& version);

struct ModuleSetting {
    QString key;   // canonical
    QString value; // canonical
    int line = 0;
};

// nullopt with *error "FILE:LINE: key=value: refused; accepted: ..." for the first bad line.
std::optional<QList<ModuleSetting>> parseModuleText(const QString& text, const QString& fileName,
                                                    QString* error);
std::optional<QList<ModuleSetting>> readModuleFile(const QString& path, QString* error);

void applyModuleSettings(ParameterArea& area, const QList<ModuleSetting>& settings);

} // namespace modsetup
