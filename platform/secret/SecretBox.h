// Protected strings for settings files: a secret (a module password, a cipher key) is
// stored as a marked text sealed with a random key that belongs to the current user and
// never leaves this machine, so the settings file alone does not give the secret away.
#pragma once

#include <QString>

#include <optional>

namespace platform {

// Starts every sealed value; a value without it is a clear value typed into the file.
inline constexpr char SealedMarker[] = "sealed1:";

class SecretBox {
public:
    // keyPath: the file holding this user's key; created with owner-only permissions by
    // the first seal.
    explicit SecretBox(QString keyPath = defaultKeyPath());

    // <the user's configuration directory>/qrv/secret.key
    static QString defaultKeyPath();
    static bool isSealed(const QString& stored);

    // The marked, sealed form of clear; nullopt when the key cannot be read or created
    // (errorString() says why).
    std::optional<QString> seal(const QString& clear);
    // A clear value as it stands; a sealed one opened; nullopt when it cannot be opened
    // (sealed under another key, or damaged).
    std::optional<QString> open(const QString& stored);

    // What to store for clear, given what the file holds now: stored itself when it is
    // sealed and opens to clear (an unchanged secret keeps its seal, so settings left as
    // they were give the same file), else a new seal; nullopt when clear cannot be sealed.
    std::optional<QString> reseal(const QString& stored, const QString& clear);

    const QString& errorString() const { return m_error; }

private:
    QString m_keyPath;
    QString m_error;
};

// The clear text of a stored value, or fallback when a sealed value cannot be opened; then
// one line on standard error names `what` (never the value).
QString openOr(const QString& stored, const QString& fallback, const QString& what);

} // namespace platform
