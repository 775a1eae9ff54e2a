// The ways a command line's language is chosen, for tests that run one command under each:
// the locale's variables in their order, and --lang over them. Each sets the environment
// of the process; restoreEnglish() puts back the English the other tests expect.
#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <utility>

namespace testlanguage {

struct Choice {
    const char* name;
    QByteArray lcAll; // empty: not set
    QByteArray lcMessages;
    QByteArray lang;
    QStringList option; // after the command
    bool chinese;
};

inline const QList<Choice>& choices() {
    static const QList<Choice> All{
        {"LANG=C", {}, {}, "C", {}, false},
        {"LANG=zh_CN.UTF-8", {}, {}, "zh_CN.UTF-8", {}, true},
        {"LC_MESSAGES=zh_CN over LANG=C", {}, "zh_CN.UTF-8", "C", {}, true},
        {"LC_ALL=C over zh_CN", "C", "zh_CN.UTF-8", "zh_CN.UTF-8", {}, false},
        {"--lang zh over LANG=C", {}, {}, "C", {"--lang", "zh"}, true},
        {"--lang=en over LANG=zh_CN", {}, {}, "zh_CN.UTF-8", {"--lang=en"}, false},
    };
    return All;
}

inline void setVariable(const char* name, const QByteArray& value) {
    if (value.isEmpty())
        qunsetenv(name);
    else
        qputenv(name, value);
}

inline void apply(const Choice& choice) {
    setVariable("LC_ALL", choice.lcAll);
    setVariable("LC_MESSAGES", choice.lcMessages);
    setVariable("LANG", choice.lang);
}

inline void restoreEnglish() {
    apply({"", "C", {}, {}, {}, false});
}

// Chinese characters (the CJK block and the full-width punctuation) anywhere in text.
inline bool hasChinese(const QByteArray& text) {
    const QString decoded = QString::fromUtf8(text);
    return std::any_of(decoded.begin(), decoded.end(), [](QChar c) {
        return (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) ||
               (c.unicode() >= 0xFF00 && c.unicode() <= 0xFFEF);
    });
}

// The end of every usage error of program's command word, under LC_ALL in each language:
// the hint to that word's help.
inline QList<std::pair<QByteArray, QByteArray>> usageHintEndings(const QString& program,
                                                                 const QString& word) {
    return {{"C", QStringLiteral(" (see `%1 help %2`)\n").arg(program, word).toUtf8()},
            {"zh_CN.UTF-8", QStringLiteral("（见 `%1 help %2`）\n").arg(program, word).toUtf8()}};
}

// A command, its exit code and a piece of what it says in each language.
struct Said {
    const char* name;
    QStringList arguments;
    int exitCode;
    QByteArray english;
    QByteArray chinese;
};

// A test's data that runs each command under each choice: the columns and a row a pair.
inline void addRowsUnderEveryChoice(const QList<Said>& commands) {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("english");
    QTest::addColumn<QByteArray>("chinese");
    QTest::addColumn<int>("choice");
    for (const Said& command : commands) {
        for (int choice = 0; choice < choices().size(); ++choice)
            QTest::addRow("%s, %s", command.name, choices()[choice].name)
                << command.arguments << command.exitCode << command.english << command.chinese
                << choice;
    }
}

// Applies the current row's choice; its option goes after the row's arguments.
inline const Choice& applyRowChoice() {
    QFETCH(int, choice);
    apply(choices()[choice]);
    return choices()[choice];
}

// What the row's command ended with and said (stdout and stderr), against the row: its
// text in the language chosen, and no Chinese at all in English.
inline void compareWithRow(int status, const QByteArray& said) {
    QFETCH(int, exitCode);
    QFETCH(QByteArray, english);
    QFETCH(QByteArray, chinese);
    QFETCH(int, choice);
    const bool inChinese = choices()[choice].chinese;
    QCOMPARE(status, exitCode);
    QVERIFY2(said.contains(inChinese ? chinese : english), said);
    QCOMPARE(hasChinese(said), inChinese);
}

} // namespace testlanguage
