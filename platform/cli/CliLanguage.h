// The language of a command line's words: Chinese when the locale asks for it, else
// English, or what --lang says. Every text comes from a table of entries in both languages;
// what a script reads (JSON keys and values, option names, exit codes) never changes.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

namespace platform {

enum class Language { English, Chinese };

// The first of LC_ALL, LC_MESSAGES and LANG that is set decides: Chinese when it starts
// with "zh".
Language localeLanguage();
// The value of --lang: "en" or "zh".
std::optional<Language> languageNamed(const QString& name);
// The language every text is printed in; English until set. The window sets its own, so
// the configuration file's checks it shares with the command line speak the window's.
Language language();
void setLanguage(Language language);

// One entry of a table of texts.
struct CliText {
    std::string_view chinese;
    std::string_view english;

    QString in(Language language) const;
    QString text() const { return in(language()); }
};

// A text with its values filled in, kept in both languages: shown to people in the
// language in use, given to scripts in English (a JSON value stays the same in both).
class Bilingual {
public:
    Bilingual() = default;
    Bilingual(const CliText& text); // NOLINT(google-explicit-constructor): every entry is one
    // Words of no language (a path, the system's reason, a module's own text).
    static Bilingual same(const QString& text);

    Bilingual arg(const QString& value) const;
    Bilingual arg(qint64 value) const;
    Bilingual arg(const Bilingual& value) const;
    Bilingual operator+(const Bilingual& other) const;

    QString in(Language language) const;
    QString text() const { return in(language()); }
    QString english() const { return m_english; }
    bool isEmpty() const { return m_english.isEmpty() && m_chinese.isEmpty(); }

private:
    QString m_chinese;
    QString m_english;
};

// Takes `--lang VALUE` (or `--lang=VALUE`) out of arguments and sets the language from it,
// or from the locale when it is not there. The value when it is neither en nor zh.
std::optional<QString> takeLanguageOption(QStringList& arguments);

} // namespace platform
