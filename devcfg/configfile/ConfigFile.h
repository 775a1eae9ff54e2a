// The configuration file of one module, UTF-8 INI:
//   [module]  mac, name, version, port_count: for information, ignored on reading
//   [base]    the base panel's fields        [port0] [port1] [port2]  each port page's
//   [raw]     image: the whole configuration image in hexadecimal
// Keys are named after the window's labels; lists hold their shown text. The password is
// left out unless asked for (and then also kept in [raw]).
#pragma once

#include "CliLanguage.h"
#include "ConfigFields.h"
#include "untConfigRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace devcfg {

struct ModuleInfo {
    QString mac;     // as printed: 00:1B:2C:3D:4E:01
    QString name;    // from the search reply; empty when unknown
    int version = 0; // 0 when unknown
};

// image: a configuration reply of 193 or 256 bytes.
QString WriteConfigFile(const ModuleInfo& info, const QByteArray& image, bool withPassword);

// One checked key of [base] or [portN]; port is -1 for [base].
struct FileSetting {
    int port = -1;
    QString key;   // canonical
    QString value; // canonical
    int line = 0;
};

struct ConfigFileContents {
    QList<FileSetting> settings; // in file order
    std::optional<QByteArray> raw;
    bool hasPassword = false; // [base] password is given
};

// Every line checked; nullopt with *error saying "FILE:LINE: [section] key=value: cause;
// accepted: ..." for the first bad one. An empty value names nothing.
std::optional<ConfigFileContents> ParseConfigText(const QString& text, const QString& fileName,
                                                  QString* error);
std::optional<ConfigFileContents> ReadConfigFile(const QString& path, QString* error);

// One key=value in a section checked as the file's lines are; used by the unit table too.
// sectionName: "base" or "port0".."port2".
std::optional<FileSetting> CheckSetting(const QString& sectionName, const QString& key,
                                        const QString& value, const QString& where, QString* error);

// The module's image with the settings applied: only the records they name are encoded,
// the rest keeps every byte. nullopt with *error when a setting names a port the module
// does not have.
std::optional<QByteArray> ApplySettings(const QByteArray& image, const QList<FileSetting>& settings,
                                        const QString& moduleName, platform::Bilingual* error);

// The file's [raw] image for this module: of the same size, and holding the module's own
// password unless the file gives one. nullopt with *error otherwise.
std::optional<QByteArray> ExactImage(const QByteArray& moduleImage,
                                     const ConfigFileContents& contents, const QString& moduleName,
                                     platform::Bilingual* error);

// Keys whose value must differ from unit to unit: refused in a many-module write unless
// a table gives them per unit.
bool IsPerUnitKey(const QString& key);

// Which records of a module differ between two images: 0 for the base record, 1 + N for
// port N.
QList<int> ChangedRecords(const QByteArray& before, const QByteArray& after);

} // namespace devcfg
