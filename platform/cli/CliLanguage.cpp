#include "CliLanguage.h"

namespace platform {
namespace {

Language& languageInUse() {
    static Language current = Language::English;
    return current;
}

QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

Language localeLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value.startsWith(QLatin1String("zh")) ? Language::Chinese : Language::English;
    }
    return Language::English;
}

std::optional<Language> languageNamed(const QString& name) {
    if (name == QLatin1String("en"))
        return Language::English;
    if (name == QLatin1String("zh"))
        return Language::Chinese;
    return std::nullopt;
}

Language language() {
    return languageInUse();
}

void setLanguage(Language language) {
    languageInUse() = language;
}

QString CliText::in(Language language) const {
    return fromView(language == Language::Chinese ? chinese : english);
}

Bilingual::Bilingual(const CliText& text)
    : m_chinese(text.in(Language::Chinese)), m_english(text.in(Language::English)) {}

Bilingual Bilingual::same(const QString& text) {
    Bilingual result;
    result.m_chinese = text;
    result.m_english = text;
    return result;
}

Bilingual Bilingual::arg(const QString& value) const {
    return arg(same(value));
}

Bilingual Bilingual::arg(qint64 value) const {
    return arg(same(QString::number(value)));
}

Bilingual Bilingual::arg(const Bilingual& value) const {
    Bilingual result;
    result.m_chinese = m_chinese.arg(value.m_chinese);
    result.m_english = m_english.arg(value.m_english);
    return result;
}

Bilingual Bilingual::operator+(const Bilingual& other) const {
    Bilingual result;
    result.m_chinese = m_chinese + other.m_chinese;
    result.m_english = m_english + other.m_english;
    return result;
}

QString Bilingual::in(Language language) const {
    return language == Language::Chinese ? m_chinese : m_english;
}

std::optional<QString> takeLanguageOption(QStringList& arguments) {
    const QString option = QStringLiteral("--lang");
    std::optional<QString> asked;
    for (qsizetype i = 0; i < arguments.size();) {
        if (arguments[i] == option) {
            asked = arguments.value(i + 1);
            arguments.remove(i, std::min<qsizetype>(2, arguments.size() - i));
        } else if (arguments[i].startsWith(option + QLatin1Char('='))) {
            asked = arguments.takeAt(i).mid(option.size() + 1);
        } else {
            ++i;
        }
    }
    const std::optional<Language> named = asked ? languageNamed(*asked) : localeLanguage();
    setLanguage(named.value_or(localeLanguage()));
    if (asked && !named)
        return asked;
    return std::nullopt;
}

} // namespace platform
