// The module password of a command line. Never a plain argument (it would show in the
// process list): the first line of --password-file FILE, else an environment variable,
// else what the program's saved settings hold.
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace platform {

struct PasswordSources {
    QString passwordFile;           // empty: no --password-file
    const char* environmentName;    // DEVCFG_PASSWORD, MODSETUP_PASSWORD
    std::function<QString()> saved; // asked only when neither of the others gives one
};

// nullopt, with *error naming the file, the cause and the remedy, when the password file
// cannot be read.
std::optional<QString> resolvePassword(const PasswordSources& sources, QString* error);

} // namespace platform
